#pragma once
// What the settings page and colour profile question tests share: the real
// application object (user values in "user.ini" of the test's own data
// folder), Little CMS profiles with descriptions of their own, a colour
// profile manager over a folder of them, and answers to a modal dialog.

#include "VNApplication.h"
#include "ProfileFileSupport.h"
#include "VNCMSManager.h"

#include <lcms2.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <functional>

namespace SettingsTest
{
// Before the application object is built: the class runs under VNApplication.
inline void UseApplication()
{
    VarnexTest::SetApplicationFactory([](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}

// A user data folder of the test process's own, so that parallel runs of one
// test class never share "user.ini".
class OwnUserFolder
{
public:
    OwnUserFolder() { VNApplication::SetUserDataFolder(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

inline QString UserFile()
{
    return VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini");
}

// Every user value gone.
inline void ClearUserValues()
{
    QFile::remove(UserFile());
}

// The value as "user.ini" holds it; invalid when it was never stored.
inline QVariant Stored(const QString& key)
{
    return QSettings(UserFile(), QSettings::IniFormat).value(key);
}

inline QVariant Stored(VNApplication::UseDataRole role)
{
    return Stored(VNApplication::GetName(role));
}

// An sRGB-like profile whose description is the given text, as file bytes.
inline QByteArray ProfileBytes(const char* description, double gamma)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return ProfileFileTest::DescribedProfileBytes(profile, description);
}

// A colour profile manager over a folder of profiles named by description
// ("a.icc" holds the first description, and so on), with the working index.
class ProfileFolder
{
public:
    ProfileFolder(const QList<QByteArray>& descriptions, int working)
    {
        VNCMSManager::ReleaseInstance();
        char name = 'a';
        double gamma = 1.8;
        for (const QByteArray& description : descriptions)
        {
            QFile file(m_dir.filePath(QStringLiteral("%1.icc").arg(name++)));
            if (file.open(QIODevice::WriteOnly))
                file.write(ProfileBytes(description.constData(), gamma += 0.1));
        }
        VNCMSManager::InitInstance(m_dir.path());
        if (working >= 0)
            VNCMSManager::GetInstance()->SetWorkingRGBIndex(working);
    }
    ~ProfileFolder() { VNCMSManager::ReleaseInstance(); }
    ProfileFolder(const ProfileFolder&) = delete;
    ProfileFolder& operator=(const ProfileFolder&) = delete;

private:
    QTemporaryDir m_dir;
};

// Runs the answer once the dialog's modal loop runs.
inline void Answer(QObject* dialog, const std::function<void()>& answer)
{
    QTimer::singleShot(0, dialog, answer);
}

// Runs the answer on the next modal widget other than the one modal now, once
// it shows. Each waiter polls with a timer of its own, so an answer may set up
// the next waiter (for a box its own click opens) before it clicks.
class ModalWaiter : public QObject
{
public:
    explicit ModalWaiter(std::function<void(QWidget*)> answer)
        : QObject(qApp)
        , m_answer(std::move(answer))
        , m_previous(QApplication::activeModalWidget())
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(5);
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_previous)
            return;
        m_timer.stop();
        deleteLater();
        m_answer(modal);
    }

    std::function<void(QWidget*)> m_answer;
    QPointer<QWidget> m_previous;
    QTimer m_timer;
};

inline void WhenModal(const std::function<void(QWidget*)>& answer)
{
    new ModalWaiter(answer);
}
} // namespace SettingsTest
