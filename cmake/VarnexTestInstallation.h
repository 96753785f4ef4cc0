// A test program that must see an installation of its own (languages, help
// files or other resources that a test adds) runs from a temporary copy of the
// build tree's layout instead of adding them to the build tree.
#pragma once

#include <QtCore/QDir>

#include <functional>

namespace VarnexTest
{
// Before the application object exists (a setup of VARNEX_TEST_MAIN_WITH_SETUP):
// makes a temporary installation, "<root>/bin/<program>" (a link to this
// program, or a copy) beside "<root>/Resources" (a copy of the build tree's
// resource folder), lets prepare add to that resource folder, and runs the
// program again from there with the same arguments. Returns only in that
// second run, where the application finds its resources in the installation;
// the installation is removed when the second run ends.
void RunInOwnInstallation(const std::function<void(const QDir& resources)>& prepare);
} // namespace VarnexTest
