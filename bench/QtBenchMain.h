// The main of the benchmark programs that lay out text: the Qt application object first, on the
// offscreen platform unless the caller names one.
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace halyard {

inline int RunQtBenchmarks(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace halyard
