#pragma once
// The program's version and build, and the start-up screen size that the main
// window caps its restored size to.

#include <QtCore/QString>

extern const QString g_VarnexVersion; // "2.4.1"
extern const QString g_VarnexBuild;   // the build string, "7427"

// The build string with every character that is not a decimal digit removed.
QString GetBuildNumber();

// Width and height of the start-up screen in pixels; 0 until main records them.
extern int g_StartupScreenWidth;
extern int g_StartupScreenHeight;
