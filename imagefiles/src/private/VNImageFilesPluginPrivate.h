#pragma once
// The format table of the image file plug-in: ten maps filled once by the
// plug-in's constructor and only read afterwards.

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <typeindex>

class QObject;
class QWidget;
class VNImageFileReader;
class VNImageFileWriter;

class VNImageFilesPluginPrivate
{
public:
    using ReaderFactory = std::function<VNImageFileReader*()>;
    using WriterFactory = std::function<VNImageFileWriter*()>;
    using WidgetFactory = std::function<QWidget*()>;
    // Deletes an object of the exact class it is registered for (its C++
    // run-time type: a derived class without a meta-object of its own is
    // another class).
    using Release = std::function<bool(QObject*)>;

    enum Capability
    {
        Readable = 1,
        Writable = 2
    };

    // The extension lists of the reader and writer classes, taken while the
    // reader and writer tables are built and used by the other tables.
    struct ClassLists
    {
        QStringList generalReader, rawReader, nativeReader, generalWriter, nativeWriter;
    };

    void BuildReaderTables(ClassLists& lists);
    void BuildWriterTables(ClassLists& lists);
    void BuildGroupTables(const ClassLists& lists);
    void BuildCapabilities(const ClassLists& lists);

    // Runs the release function registered for the object's run-time class;
    // false for null or a class not in the table.
    static bool ReleaseByClass(const std::map<std::type_index, Release>& table, QObject* object);

    QMap<QString, ReaderFactory> readerFactories;
    std::map<std::type_index, Release> readerReleases;
    QMap<QString, WriterFactory> writerFactories;
    std::map<std::type_index, Release> writerReleases;
    QMap<QString, WidgetFactory> widgetFactories;
    QMap<QString, QStringList> groupFormats;
    QMap<QString, QString> groupNames;
    QMap<QString, int> capabilities;
    QMap<QString, QString> readerNames;
    QMap<QString, QString> writerNames;
};
