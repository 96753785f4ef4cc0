#pragma once
// The gradient tests run under the editor's application object: the user
// values, the user data folder and the application colours live in it.

#include "VNApplication.h"

#include <QtWidgets/QApplication>

namespace GradientTest
{
inline void UseEditorApplication()
{
    VarnexTest::SetApplicationFactory(
        [](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}
} // namespace GradientTest
