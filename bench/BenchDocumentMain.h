#pragma once
// The program around benchmarks of documents in views: an offscreen widget
// application, the tile store and the document factory for the run.

#include "BenchSupport.h"
#include "KLDocumentFactory.h"

#include <QtWidgets/QApplication>

inline int RunDocumentBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    RunBenchmarks(argc, argv);
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
