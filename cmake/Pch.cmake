# Precompiled headers. The JSON, QCoro, Qt Widgets and QtTest headers took most of each
# file's compile time; they are compiled once per kind of target and reused:
#   hv_precompile(<target>)        libraries and programs of the app
#   hv_precompile(<target> TEST)   QtTest programs (adds QtTest)
# Off by default: ccache hashes the precompiled header itself, which differs from one build
# folder to the next, so with it on no build folder shares a cached object with another
# (and at -O2 -g it saves only a few percent of a file's time; bench/compile_times.sh).
# -DHV_PCH=ON suits a single long-lived build folder.
option(HV_PCH "Build with precompiled headers" OFF)

# The headers most files include; whole-module headers (<QtWidgets>) would make the
# precompiled header several times larger and slower to load than what it saves.
set(HV_PCH_HEADERS
  <nlohmann/json.hpp>
  <qcoro/qcorotask.h>
  <QByteArray> <QColor> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
  <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QEvent> <QFont> <QPainter> <QPainterPath> <QPalette>
  <QWidget> <QLabel> <QHBoxLayout> <QVBoxLayout> <QToolButton> <QPushButton>
  <QNetworkAccessManager> <QNetworkReply>
  <algorithm> <functional> <memory> <optional> <stdexcept> <vector>)

function(_hv_pch_holder name headers links)
  if(TARGET ${name})
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.cpp "// Holds the precompiled headers other targets reuse.\n")
  add_library(${name} STATIC ${CMAKE_BINARY_DIR}/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(${name} PRIVATE hv_base ${links})
  target_precompile_headers(${name} PRIVATE ${HV_PCH_HEADERS} ${headers})
endfunction()

function(hv_precompile target)
  if(NOT HV_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "TEST" "" "" ${ARGN})
  if(PCH_TEST)
    _hv_pch_holder(hv_pch_test "<QTest>;<QSignalSpy>" Qt6::Test)
    target_precompile_headers(${target} REUSE_FROM hv_pch_test)
    # A test's moc output is included by its own file, so the file moc's list leaves is
    # all but empty: loading the precompiled header would be nearly all its compile time.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  else()
    _hv_pch_holder(hv_pch_lib "" "")
    target_precompile_headers(${target} REUSE_FROM hv_pch_lib)
  endif()
endfunction()
