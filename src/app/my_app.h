#pragma once

#include "app/app_containers.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace hv {

class AppThemeBinding;

/// The root of the window's view tree. It owns the app-wide containers, keeps the whole
/// application styled after ThemeCubit (a theme change cross-fades the window), and is
/// the sign-in gate: signed in, the home behind the setup gates; otherwise the sign-in
/// screens of AuthWidget. It reads the theme and sign-in containers while it is built;
/// the others come into being when the home first uses them.
class MyApp : public QWidget {
  Q_OBJECT
 public:
  /// Builds a widget under the parent it keeps: moving a styled tree to another parent
  /// restyles all of it, which for the home costs more than building it.
  using Builder = std::function<QWidget*(QWidget* parent)>;
  /// Builds the setup gates under `parent`, the home inside the innermost (provider gate
  /// around engine gate around home), and returns the outermost.
  using GateFactory = std::function<QWidget*(QWidget* parent, const Builder& home)>;
  /// Builds a new home screen from the containers under `parent`.
  using HomeFactory = std::function<QWidget*(AppContainers& containers, QWidget* parent)>;

  struct Options {
    RootServices services;
    /// Empty: the home unchanged.
    GateFactory gates;
    /// Empty: the signed-in home (HomeWidget).
    HomeFactory home;
  };

  explicit MyApp(Options options, QWidget* parent = nullptr);
  ~MyApp() override;

  [[nodiscard]] AppContainers& containers() { return *containers_; }
  /// The page the gate shows now: the gated home or the sign-in screens.
  [[nodiscard]] QWidget* currentPage() const { return page_; }
  [[nodiscard]] bool showsHome() const { return showsHome_; }

  /// The signed-in home of these containers, with its sign-out intent wired.
  [[nodiscard]] static QWidget* signedInHome(AppContainers& containers, QWidget* parent = nullptr);
  /// The signed-in home screen itself shows (not a sign-in or setup-gate screen).
  [[nodiscard]] bool showsHomeScreen() const;

 signals:
  /// The gate switched between the home and the sign-in screens.
  void pageChanged();
  /// showsHomeScreen() changed (a setup gate gave way to the home, or the page changed).
  void homeScreenChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildGate();
  [[nodiscard]] QWidget* gatedHome(QWidget* parent);
  void showPage(QWidget* page, bool home);
  void followHomeScreen();

  Options options_;
  AppContainers* containers_;
  AppThemeBinding* themeBinding_ = nullptr;
  QStackedLayout* stack_;
  QPointer<QWidget> page_;
  /// The home screen inside the gates of the current page, if any.
  QPointer<QWidget> homeScreen_;
  bool showedHomeScreen_ = false;
  bool showsHome_ = false;
  bool hasPage_ = false;
};

}  // namespace hv
