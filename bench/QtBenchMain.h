// The main of the benchmark programs that lay out text or show widgets: the Qt application object
// first (QApplication where widgets are made), on the offscreen platform unless the caller names
// one.
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace halyard {

template <class TApplication = QGuiApplication>
int RunQtBenchmarks(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace halyard
