/*
 * Offers the readers, writers and compression widgets of the image formats through lookup tables
 * that are filled once, in the plugin's constructor. Registering a class takes its id, name and
 * extensions from a sample object and stores a factory and a release function for it; the
 * extension lists gathered on the way then feed the format groups and the capability flags. After
 * that the public methods are lookups: a create call runs the factory found under an id or
 * extension, and a release call finds the deleter by the object's class. Compression settings pass
 * through the widget of their format, or through the general writer when they are to be described
 * as text.
 */
#include "VNImageFilesPlugin.h"

#include "KLLog.h"
#include "VNFormatCompressionWidget.h"
#include "VNImageFilesPluginPrivate.h"
#include "VNImageFilesRAWReader.h"
#include "VNImageFilesReader.h"
#include "VNImageFilesWriter.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VNJPEGCompressionWidget.h"
#include "VNPNGCompressionWidget.h"
#include "VNTIFFCompressionWidget.h"


#include <Magick++.h>


namespace
{
const char* const PluginLogSource = "src\\VNImageFilesPlugin";

// MagickCore calls this instead of ending the process; the error is only logged.
void PluginFatalErrorHandler(const MagickCore::ExceptionType, const char* reason, const char* description)
{
    // Either text may be null and is then logged as empty.
    KL_LOG_ERROR(PluginLogSource, QStringLiteral("reason=\"%1\"\ndescription=\"%2\"")
                                      .arg(QString::fromLocal8Bit(reason ? reason : ""),
                                           QString::fromLocal8Bit(description ? description : "")));
}

// The factory and release functions of one reader or writer class, and its
// id, name and extensions taken from a sample object.
template <class T, class Base>
void PluginRegisterClass(QMap<QString, std::function<Base*()>>& factories,
                         std::map<std::type_index, VNImageFilesPluginPrivate::Release>& releases,
                         QMap<QString, QString>& names, QStringList& extensions, QString& uid)
{
    // The sample lives only for this call. Its id, name and extensions are read once and stand for
    // every later object of the class, so they must not vary between objects.
    T sample;
    uid = sample.GetUID();
    names.insert(uid, sample.GetName());
    extensions = sample.GetExtensions();
    const auto create = [] { return static_cast<Base*>(new T); };
    factories.insert(uid, create);
    // Ids and extensions share one map, which lets a create call take either as its key. An insert
    // replaces the earlier entry, so when two classes claim the same extension, the one registered
    // last gets it.
    for (const QString& extension : extensions)
        factories.insert(extension, create);
    // The cast down from QObject holds because ReleaseByClass finds this entry by the object's
    // exact class, T.
    releases.emplace(std::type_index(typeid(T)), [](QObject* object) {
        delete static_cast<T*>(object);
        return true;
    });
}

template <class T>
QWidget* PluginCreateWidget()
{
    // The widget has no parent, so whoever asked for it must delete it or give it one.
    return new T(nullptr, Qt::WindowFlags());
}

// The number is padded to two decimal digits: 1 ends the id in 01, and 18 ends it in 18.
QString PluginUid(int last)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000000%1}").arg(last, 2, 10, QLatin1Char('0'));
}

} // namespace

// The order decides which reader an extension shared by two classes opens: the native reader wins
// over the RAW reader, and that one over the general reader.
void VNImageFilesPluginPrivate::BuildReaderTables(ClassLists& lists)
{
    QString uid;
    PluginRegisterClass<VNImageFilesReader>(readerFactories, readerReleases, readerNames, lists.generalReader, uid);
    PluginRegisterClass<VNImageFilesRAWReader>(readerFactories, readerReleases, readerNames, lists.rawReader, uid);
    PluginRegisterClass<VNInternalIOReader>(readerFactories, readerReleases, readerNames, lists.nativeReader, uid);
}

void VNImageFilesPluginPrivate::BuildWriterTables(ClassLists& lists)
{
    QString uid;
    PluginRegisterClass<VNImageFilesWriter>(writerFactories, writerReleases, writerNames, lists.generalWriter, uid);
    PluginRegisterClass<VNInternalIOWriter>(writerFactories, writerReleases, writerNames, lists.nativeWriter, uid);
    // Each spelling needs its own entry, as GetCompressionWidget looks for the exact lower-case
    // format and knows no aliases.
    for (const char* format : {"jpg", "jpeg", "jpe"})
        widgetFactories.insert(QLatin1String(format), &PluginCreateWidget<VNJPEGCompressionWidget>);
    widgetFactories.insert(QStringLiteral("png"), &PluginCreateWidget<VNPNGCompressionWidget>);
    for (const char* format : {"tiff", "tif"})
        widgetFactories.insert(QLatin1String(format), &PluginCreateWidget<VNTIFFCompressionWidget>);
}

void VNImageFilesPluginPrivate::BuildGroupTables(const ClassLists& lists)
{
    // A group that is not listed gets a name but no formats entry. GetGroups reads the formats
    // map, so it leaves such a group out, while GetGroupName still answers for its id.
    const auto add = [this](int last, const QString& name, const QStringList& formats, bool listed) {
        groupNames.insert(PluginUid(last), name);
        if (listed)
            groupFormats.insert(PluginUid(last), formats);
    };
    // The names are translated here, once; a language change after the plugin is built does not
    // reach them.
    add(10, VNImageFilesPlugin::tr("Varnex files"), lists.nativeWriter, true);
    add(11, VNImageFilesPlugin::tr("Bitmap files"),
        {QStringLiteral("bmp"), QStringLiteral("pbm"), QStringLiteral("pgm"), QStringLiteral("ppm"),
         QStringLiteral("xbm"), QStringLiteral("xpm")},
        true);
    add(12, VNImageFilesPlugin::tr("GIF files"), {}, false);
    add(13, VNImageFilesPlugin::tr("JPEG files"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")},
        true);
    add(14, VNImageFilesPlugin::tr("PNG files"), {QStringLiteral("png")}, true);
    add(15, VNImageFilesPlugin::tr("TIFF files"), {QStringLiteral("tiff"), QStringLiteral("tif")}, true);
    add(16, VNImageFilesPlugin::tr("Adobe files"), {QStringLiteral("psd")}, true);
    add(17, VNImageFilesPlugin::tr("EXR files"), {}, false);
    add(18, VNImageFilesPlugin::tr("RAW files"), lists.rawReader, true);
}

// Readers must come first: their insert overwrites the whole entry and would wipe a Writable flag
// set before it. The writers then add their flag to what is there, and an extension that no reader
// has starts from 0.
void VNImageFilesPluginPrivate::BuildCapabilities(const ClassLists& lists)
{
    for (const QStringList* list : {&lists.generalReader, &lists.rawReader, &lists.nativeReader})
        for (const QString& extension : *list)
            capabilities.insert(extension, Readable);
    for (const QStringList* list : {&lists.generalWriter, &lists.nativeWriter})
        for (const QString& extension : *list)
            capabilities[extension] |= Writable;
}

bool VNImageFilesPluginPrivate::ReleaseByClass(const std::map<std::type_index, Release>& table, QObject* object)
{
    if (!object)
        return false;
    // The typeid of the dereferenced pointer is the object's real class, not the pointer's. An
    // object of a class that was not registered, even one derived from a registered class, is not
    // found; the result is false and the object stays alive.
    const auto release = table.find(std::type_index(typeid(*object)));
    return release != table.end() && release->second(object);
}

VNImageFilesPlugin::VNImageFilesPlugin(QObject* parent)
    : VNImageFilePlugin(parent)
    , d(new VNImageFilesPluginPrivate)
{
    // ImageMagick's paths and policy come from the process environment as
    // the program found it: changing the environment here, with other
    // threads running, could free the strings they are reading.
    Magick::InitializeMagick(nullptr);
    MagickCore::SetFatalErrorHandler(&PluginFatalErrorHandler);
    // The lists only carry extensions from one step to the next. Groups and capabilities read what
    // the reader and writer steps put there, so they have to be built after both.
    VNImageFilesPluginPrivate::ClassLists lists;
    d->BuildReaderTables(lists);
    d->BuildWriterTables(lists);
    d->BuildGroupTables(lists);
    d->BuildCapabilities(lists);
}

VNImageFilesPlugin::~VNImageFilesPlugin()
{
    delete d;
}

QString VNImageFilesPlugin::GetName()
{
    return QStringLiteral("ImageFiles plugin");
}

int VNImageFilesPlugin::GetVersion()
{
    return 100;
}

QString VNImageFilesPlugin::GetUID()
{
    return PluginUid(1);
}

QStringList VNImageFilesPlugin::GetReaderUIDs()
{
    // The names map is keyed by id alone; the factories map would give the extensions too.
    return d->readerNames.keys();
}

QString VNImageFilesPlugin::GetReaderName(const QString& readerUID)
{
    return d->readerNames.value(readerUID);
}

QStringList VNImageFilesPlugin::GetWriterUIDs()
{
    return d->writerNames.keys();
}

QString VNImageFilesPlugin::GetWriterName(const QString& writerUID)
{
    return d->writerNames.value(writerUID);
}

QStringList VNImageFilesPlugin::GetReadFormats()
{
    return d->capabilities.keys();
}

QStringList VNImageFilesPlugin::GetGroups()
{
    return d->groupFormats.keys();
}

QString VNImageFilesPlugin::GetGroupName(const QString& groupUID)
{
    return d->groupNames.value(groupUID);
}

QStringList VNImageFilesPlugin::GetGroupFormats(const QString& groupUID)
{
    return d->groupFormats.value(groupUID);
}

int VNImageFilesPlugin::GetFormatCapabilities(const QString& format)
{
    // Formats are looked up in lower case, so "PNG" and "png" give the same flags; an unknown
    // format gives 0.
    return d->capabilities.value(format.toLower(), 0);
}

// Lower-casing lets "JPG" find the factory stored under "jpg". CreateReaderByUID takes the key as
// it is, so there the case must match.
VNImageFileReader* VNImageFilesPlugin::CreateReader(const QString& key)
{
    return CreateReaderByUID(key.toLower());
}

VNImageFileReader* VNImageFilesPlugin::CreateReaderByUID(const QString& key)
{
    const auto factory = d->readerFactories.constFind(key);
    // An unknown key gives null. Otherwise the object is new on each call and is the caller's
    // until it goes back through ReleaseReader.
    return factory == d->readerFactories.constEnd() ? nullptr : (*factory)();
}

VNImageFileWriter* VNImageFilesPlugin::CreateWriter(const QString& key)
{
    return CreateWriterByUID(key.toLower());
}

VNImageFileWriter* VNImageFilesPlugin::CreateWriterByUID(const QString& key)
{
    const auto factory = d->writerFactories.constFind(key);
    return factory == d->writerFactories.constEnd() ? nullptr : (*factory)();
}

bool VNImageFilesPlugin::ReleaseReader(VNImageFileReader* reader)
{
    return VNImageFilesPluginPrivate::ReleaseByClass(d->readerReleases, reader);
}

// Writers have their own release table, so a reader's class would not be found here.
bool VNImageFilesPlugin::ReleaseWriter(VNImageFileWriter* writer)
{
    return VNImageFilesPluginPrivate::ReleaseByClass(d->writerReleases, writer);
}

QWidget* VNImageFilesPlugin::GetCompressionWidget(const QString& format, const QByteArray& settings)
{
    const auto factory = d->widgetFactories.constFind(format.toLower());
    if (factory == d->widgetFactories.constEnd())
        return nullptr;
    QWidget* widget = (*factory)();
    // The result is not needed: the widget is returned whether or not it could take the settings.
    RestoreCompressionSettings(widget, settings);
    return widget;
}

QByteArray VNImageFilesPlugin::SerializeCompressionSettings(QWidget* widget, bool* ok)
{
    // The cast gives null for a null widget or one that is not a compression widget. The optional
    // ok flag then tells that case from a widget whose settings are simply empty.
    auto* options = qobject_cast<VNFormatCompressionWidget*>(widget);
    if (ok)
        *ok = options != nullptr;
    return options ? options->SerializeSettings() : QByteArray();
}

bool VNImageFilesPlugin::RestoreCompressionSettings(QWidget* widget, const QByteArray& settings)
{
    auto* options = qobject_cast<VNFormatCompressionWidget*>(widget);
    if (!options)
        return false;
    options->RestoreSettings(settings);
    return true;
}

QString VNImageFilesPlugin::DecodeCompressionSettings(const QString& format, const QByteArray& settings)
{
    // No widget is made for this; the general writer's static function describes the settings,
    // with the format in lower case.
    return VNImageFilesWriter::DescribeSettings(format.toLower(), settings);
}
