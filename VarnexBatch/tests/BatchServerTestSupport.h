#pragma once
// Shared fixtures of the batch server's tests: batch documents with input
// trees and output settings, pictures on disk, and the in-process registries
// with the fixture image file plug-in.

#include "BatchFixtureAdjustment.h"
#include "BatchFixtureImageFiles.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLFileIOManager.h"
#include "KLStyle.h"
#include "KLTileManager.h"
#include "Utils.h"
#include "VNAdjustmentManager.h"
#include "VNImageFileManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

#include <memory>
#include <vector>

namespace BatchServerTest
{
using Model = KLBatchInputModel;

inline Model::Node* FileNode(const QString& path)
{
    Model::Node* node = new Model::Node;
    node->data.roles.insert(Qt::DisplayRole, QFileInfo(path).fileName());
    node->data.roles.insert(Model::TypeRole, 1);
    node->data.roles.insert(Model::PathRole, path);
    node->data.roles.insert(Model::FileCountRole, 1);
    return node;
}

inline Model::Node* FolderNode(const QString& path, const QList<Model::Node*>& children)
{
    Model::Node* folder = new Model::Node;
    folder->data.roles.insert(Qt::DisplayRole, QFileInfo(path).fileName());
    folder->data.roles.insert(Model::TypeRole, 0);
    folder->data.roles.insert(Model::PathRole, path);
    folder->data.roles.insert(Model::FileCountRole, 0);
    for (Model::Node* child : children)
    {
        Model::AddFileCount(folder, child->data.roles.value(Model::FileCountRole).toInt());
        folder->InsertChild(child);
    }
    return folder;
}

// Output settings that name a file by its original name alone and keep the
// input's format and size.
inline void PlainOutput(KLBatchOutputSettings* settings, const QString& folder)
{
    settings->SetPath(folder);
    settings->SetFormat(KLBatchOutputSettings::GetOriginalFormat(), QByteArray());
    settings->SetRestriction(KLBatchOutputSettings::RestrictionOriginal);
    settings->SetNamingTemplate(KLBatchOutputSettings::Prefix, KLBatchOutputSettings::OriginalName);
    settings->SetNamingTemplate(KLBatchOutputSettings::Middle, KLBatchOutputSettings::NoText);
    settings->SetNamingTemplate(KLBatchOutputSettings::Suffix, KLBatchOutputSettings::NoText);
    settings->SetPrefixSeparator(QString());
    settings->SetSuffixSeparator(QString());
}

inline bool WritePicture(const QString& path, int width, int height, QRgb color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image.save(path, "PNG");
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A valid 8-bit grey PNG of the size, all black: its rows compress to almost
// nothing, so a header may announce a picture far beyond any limit.
inline bool WriteGreyPng(const QString& path, quint32 width, quint32 height)
{
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(data.size()), bytes.data());
        const QByteArray covered = QByteArray(type, 4) + data;
        QByteArray crc(4, Qt::Uninitialized);
        qToBigEndian<quint32>(Utils::CRC32(0, covered.constData(), unsigned(covered.size())), crc.data());
        return bytes + covered + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth; colour type 0 (grey), no interlace
    // Each row is its filter byte (none) and its zero pixels; qCompress puts
    // the length before the zlib stream.
    const QByteArray rows(int((width + 1) * height), '\0');
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
        + chunk("IDAT", qCompress(rows, 9).mid(4)) + chunk("IEND", QByteArray());
    return WriteBytes(path, png);
}

// The registries of a server process, with the fixture adjustments and the
// fixture image file plug-in registered, or the image file plug-in given
// (not owned) in its place.
class Registries
{
public:
    explicit Registries(VNImageFilePlugin* imageFiles = nullptr)
        : m_imageFiles(imageFiles ? imageFiles : &m_plugin)
    {
        KLFileIOManager::InitInstance();
        KLTileManager::InitInstance(true);
        VNImageFileManager::InitInstance();
        VNAdjustmentManager::InitInstance();
        VNImageFileManager::GetInstance()->Register(m_imageFiles);
        for (int kind = BatchFixtureAdjustment::Invert; kind <= BatchFixtureAdjustment::Watermark; ++kind)
        {
            m_adjustments.push_back(
                std::make_unique<BatchFixtureAdjustment>(BatchFixtureAdjustment::Kind(kind)));
            VNAdjustmentManager::GetInstance()->Register(m_adjustments.back().get());
        }
    }
    ~Registries()
    {
        for (const auto& adjustment : m_adjustments)
            VNAdjustmentManager::GetInstance()->Unregister(adjustment->GetAdjustmentUID());
        VNImageFileManager::GetInstance()->Unregister(m_imageFiles);
        VNAdjustmentManager::ReleaseInstance();
        VNImageFileManager::ReleaseInstance();
        KLTileManager::ReleaseInstance();
        KLFileIOManager::Stop();
    }

    int OpenSessions() const
    {
        int open = 0;
        for (const auto& adjustment : m_adjustments)
            open += adjustment->OpenSessions();
        return open;
    }

private:
    BatchFixtureImageFiles m_plugin;
    VNImageFilePlugin* m_imageFiles;
    std::vector<std::unique_ptr<BatchFixtureAdjustment>> m_adjustments;
};
} // namespace BatchServerTest
