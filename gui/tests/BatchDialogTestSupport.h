#pragma once
// Answers the modal dialogs that the batch settings editors open: a timer
// waits for the modal widget of a kind and hands it to the test's answer.
// Also an image file plug-in of a few formats with one compression setting,
// and the editor's application object for the tests that need user values.

#include "KLMessageBox.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"

#include <QtCore/QLibrary>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTextBrowser>

#include <functional>
#include <memory>

namespace BatchDialogTest
{
// Answers the next modal widget of type T once; stops waiting when destroyed.
template <class T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T*)> answer)
        : m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this, answer] {
            T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            m_timer->stop();
            ++m_answered;
            answer(modal);
        });
        m_timer->start();
    }
    int Answered() const { return m_answered; }

private:
    std::unique_ptr<QTimer> m_timer;
    int m_answered = 0;
};

// The text of a message box and the box closed.
inline QString TakeMessage(KLMessageBox* box)
{
    const QTextBrowser* text = box->findChild<QTextBrowser*>();
    const QString message = text ? text->toPlainText() : QString();
    box->Reject();
    return message;
}

// Before the application object is built: the class runs under the editor's
// application object, which keeps user values and the pattern list.
inline void UseEditorApplication()
{
    VarnexTest::SetApplicationFactory([](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}

// Reads and writes the given formats (matched in lower case); the compression
// setting is a quality number in a spin box, written as text and described as
// "quality N".
class QualityFormatPlugin : public VNImageFilePlugin
{
public:
    explicit QualityFormatPlugin(const QStringList& formats)
        : m_formats(formats)
    {
    }
    QString GetName() override { return QStringLiteral("Quality formats"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{7e0f0000-0000-0000-0000-0000000000e0}"); }
    QStringList GetReaderUIDs() override { return {QStringLiteral("{7e0f0000-0000-0000-0000-0000000000e1}")}; }
    QString GetReaderName(const QString&) override { return {}; }
    QStringList GetWriterUIDs() override { return {QStringLiteral("{7e0f0000-0000-0000-0000-0000000000e2}")}; }
    QString GetWriterName(const QString&) override { return {}; }
    QStringList GetReadFormats() override { return m_formats; }
    QStringList GetGroups() override { return {}; }
    QString GetGroupName(const QString&) override { return {}; }
    QStringList GetGroupFormats(const QString&) override { return {}; }
    int GetFormatCapabilities(const QString& format) override { return m_formats.contains(format.toLower()) ? 3 : 0; }
    VNImageFileReader* CreateReader(const QString&) override { return nullptr; }
    VNImageFileReader* CreateReaderByUID(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriter(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriterByUID(const QString&) override { return nullptr; }
    bool ReleaseReader(VNImageFileReader*) override { return false; }
    bool ReleaseWriter(VNImageFileWriter*) override { return false; }
    QWidget* GetCompressionWidget(const QString&, const QByteArray& settings) override
    {
        auto* spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(settings.isEmpty() ? 50 : settings.toInt());
        return spin;
    }
    QByteArray SerializeCompressionSettings(QWidget* widget, bool* ok) override
    {
        auto* spin = qobject_cast<QSpinBox*>(widget);
        *ok = spin != nullptr;
        return spin ? QByteArray::number(spin->value()) : QByteArray();
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray& settings) override
    {
        return settings.isEmpty() ? QString() : QStringLiteral("quality %1").arg(QString::fromLatin1(settings));
    }

private:
    QStringList m_formats;
};

// The ICC bytes of an sRGB profile with the given description, made by
// Little CMS loaded at run time (the test program links only our libraries);
// empty when Little CMS is not available.
inline QByteArray SRGBProfileBytes(const char* description)
{
    using Create = void* (*)();
    using MluAlloc = void* (*)(void*, unsigned int);
    using MluSet = int (*)(void*, const char*, const char*, const char*);
    using MluFree = void (*)(void*);
    using WriteTag = int (*)(void*, unsigned int, const void*);
    using Save = int (*)(void*, void*, unsigned int*);
    using Close = int (*)(void*);
    const unsigned int descriptionTag = 0x64657363; // "desc"
    QLibrary library(QStringLiteral("lcms2"), 2);
    const auto create = reinterpret_cast<Create>(library.resolve("cmsCreate_sRGBProfile"));
    const auto mluAlloc = reinterpret_cast<MluAlloc>(library.resolve("cmsMLUalloc"));
    const auto mluSet = reinterpret_cast<MluSet>(library.resolve("cmsMLUsetASCII"));
    const auto mluFree = reinterpret_cast<MluFree>(library.resolve("cmsMLUfree"));
    const auto writeTag = reinterpret_cast<WriteTag>(library.resolve("cmsWriteTag"));
    const auto save = reinterpret_cast<Save>(library.resolve("cmsSaveProfileToMem"));
    const auto close = reinterpret_cast<Close>(library.resolve("cmsCloseProfile"));
    if (!create || !mluAlloc || !mluSet || !mluFree || !writeTag || !save || !close)
        return QByteArray();
    void* profile = create();
    if (!profile)
        return QByteArray();
    void* text = mluAlloc(nullptr, 1);
    mluSet(text, "en", "US", description);
    writeTag(profile, descriptionTag, text);
    mluFree(text);
    unsigned int size = 0;
    QByteArray bytes;
    if (save(profile, nullptr, &size) && size > 0)
    {
        bytes.resize(int(size));
        if (!save(profile, bytes.data(), &size))
            bytes.clear();
    }
    close(profile);
    return bytes;
}

// The image file manager with the plug-in registered, for as long as it lives.
class RegisteredFormats
{
public:
    explicit RegisteredFormats(VNImageFilePlugin* plugin)
        : m_plugin(plugin)
    {
        VNImageFileManager::InitInstance();
        VNImageFileManager::GetInstance()->Register(m_plugin);
    }
    ~RegisteredFormats()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VNImageFileManager::GetInstance()->Unregister(m_plugin);
        VNImageFileManager::ReleaseInstance();
    }
    RegisteredFormats(const RegisteredFormats&) = delete;
    RegisteredFormats& operator=(const RegisteredFormats&) = delete;

private:
    VNImageFilePlugin* m_plugin;
};
} // namespace BatchDialogTest
