#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hv {

/// One provider the user can configure: its default endpoint and models, and whether it
/// takes an API key.
struct _ProviderDef {
  QString id;
  QString name;
  /// A one-line description.
  QString blurb;
  /// The default inference URL; may be empty.
  QString baseUrl;
  QStringList models;
  bool needsKey = true;
};

/// The providers the picker offers, in its order; the last one ("custom") is the fallback.
[[nodiscard]] const QList<_ProviderDef>& llmProviderCatalogue();

/// The catalogue entry whose id is `key`, else the custom entry (so every "custom-…" key
/// edits as a custom endpoint).
[[nodiscard]] const _ProviderDef& _defFor(const QString& key);

}  // namespace hv
