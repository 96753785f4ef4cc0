/*
 * Loads a picture file for use as a brush, shrinks it to the size limit and hands it over as a
 * QImage. ReadPicture picks a reader by the file's suffix, passes a failure to ShowReadError and a
 * good image through FitPicture; a null QImage means that nothing was read.
 */
#include "VNBrushImport.h"

#include "KLConvertImage.h"
#include "KLMessageBox.h"
#include "KLResample.h"
#include "VNCMSManager.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QTransform>

namespace VNBrushImport
{
namespace
{
struct BrushImportError
{
    int error;
    const char* text;
    bool critical;
};

// Codes are matched as whole values, so a combination such as 6 finds no entry and shows no
// message. The texts are only marked for translation here; the lookup in ShowReadError must use
// the same context.
const BrushImportError BrushImportErrors[] = {
    {2, QT_TRANSLATE_NOOP("VNBrushToolGeneral", "File \"%1\" cannot be opened. File is not found."), false},
    {4, QT_TRANSLATE_NOOP("VNBrushToolGeneral", "File \"%1\" cannot be opened. File is not accessible."), false},
    {8, QT_TRANSLATE_NOOP("VNBrushToolGeneral", "Cannot open the image. Maximum dimentions exceeded."), false},
    {16, QT_TRANSLATE_NOOP("VNBrushToolGeneral", "File \"%1\" cannot be opened. Image is broken."), false},
    {32, QT_TRANSLATE_NOOP("VNBrushToolGeneral", "File \"%1\" cannot be opened. Image data is not supported."),
     false},
    {64, QT_TRANSLATE_NOOP("VNBrushToolGeneral", "File \"%1\" Not enough memory. Please close some files."), true},
    {256, QT_TRANSLATE_NOOP("VNBrushToolGeneral", "File \"%1\" cannot be opened. Unexpected read error."), false},
};
} // namespace

void ShowReadError(int error, const QString& path)
{
    for (const BrushImportError& entry : BrushImportErrors)
    {
        if (entry.error != error)
            continue;
        QString text = QCoreApplication::translate("VNBrushToolGeneral", entry.text);
        // The text about exceeded dimensions has no place for the path, and QString::arg would
        // warn about the missing marker.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(path);
        const QString title = QCoreApplication::translate("VNBrushToolGeneral", "Warning");
        if (entry.critical)
            KLMessageBox::Critical(nullptr, title, text, KLMessageBox::Close, KLMessageBox::Close);
        else
            KLMessageBox::Warning(nullptr, title, text, KLMessageBox::Close, KLMessageBox::Close);
        return;
    }
}

Image FitPicture(const Image& picture)
{
    if (picture.GetWidth() <= MaxSide && picture.GetHeight() <= MaxSide)
        return picture;
    const QSize fitted = picture.GetSize().scaled(MaxSide, MaxSide, Qt::KeepAspectRatio);
    // One factor serves both axes, keeping the proportions: a picture of twice MaxSide by MaxSide
    // gets 0.5 and ends as MaxSide by half of it.
    const double factor = double(fitted.width()) / double(picture.GetWidth());
    Image scaled(uint(fitted.width()), uint(fitted.height()));
    BilinearTransformImage(picture, QTransform::fromScale(factor, factor), scaled, QRect());
    return scaled;
}

QImage ReadPicture(const QString& path)
{
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    // This and an unknown suffix end without a message, as there is no reader yet to give an error
    // code.
    if (!files || !QFileInfo::exists(path))
        return QImage();
    VNImageFileReader* reader = files->CreateReader(QFileInfo(path).suffix());
    if (!reader)
        return QImage();
    // The profile has to be set before Read; without a profile manager the reader keeps its own
    // setting.
    if (VNCMSManager* profiles = VNCMSManager::GetInstance())
        reader->SetColorProfile(profiles->GetRGBProfile(profiles->GetWorkingRGBIndex()));
    const Image read = reader->Read(path, false, nullptr);
    const int error = reader->GetLastError();
    QImage picture;
    if (error != 0)
        ShowReadError(error, path);
    else if (!read.IsEmpty())
        picture = ConvertImage<Image, QImage>(FitPicture(read));
    // Every path after CreateReader comes through here, so an early return added above would skip
    // the release.
    files->ReleaseReader(reader);
    return picture;
}
} // namespace VNBrushImport
