#pragma once

#include "batchengine_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>

class KLBatchOutputSettingsPrivate;

// Everything a batch says about its results: size, format, folder, naming,
// placement on the canvas, crop and output colour profile.
class BATCHENGINE_EXPORT KLBatchOutputSettings : public QObject
{
    Q_OBJECT

public:
    // The enumerations hold any int: values read from a batch text are kept as
    // they were written.
    enum Restriction : int
    {
        RestrictionOriginal = 0,
        RestrictionMaximum = 1,
        RestrictionMinimum = 2,
        RestrictionExactly = 3
    };
    enum Side : int
    {
        SideHorizontal = 0,
        SideVertical = 1,
        SideLonger = 2,
        SideShorter = 3,
        SideAny = 4
    };
    enum Unit : int
    {
        UnitPixels = 0,
        UnitCentimetres = 1,
        UnitMillimetres = 2,
        UnitInches = 3
    };
    enum FolderStructure : int
    {
        KeepInputFolders = 0,
        OneFolder = 1
    };
    enum NamingPart : int
    {
        Prefix = 0,
        Middle = 1,
        Suffix = 2
    };
    enum NamingTemplate : int
    {
        OriginalName = 0,
        RunningNumber = 1,
        CurrentDate = 2,
        CurrentTime = 3,
        CustomText = 4,
        NoText = 5
    };

    struct BATCHENGINE_EXPORT Crop
    {
        bool enabled = false;
        Qt::Alignment alignment = Qt::AlignCenter;
        int width = 800;
        int height = 600;

        bool operator==(const Crop& other) const;
        bool operator!=(const Crop& other) const;
    };

    // How the image sits on its canvas. The background picture travels with a
    // copy but is neither compared nor stored.
    struct BATCHENGINE_EXPORT Transformation
    {
        Transformation();
        Transformation(const Transformation& other);
        Transformation& operator=(const Transformation& other);
        bool operator==(const Transformation& other) const;
        bool operator!=(const Transformation& other) const;

        int angle = 0;
        QMargins margins = QMargins(5, 5, 5, 5);
        unsigned int blending = 0;
        double opacity = 1.0;
        bool shadowEnabled = true;
        QColor shadowColor = QColor(Qt::black);
        unsigned int shadowMode = 0;
        double shadowOpacity = 0.75;
        int shadowAngle = 0;
        int shadowDistance = 5;
        int shadowSize = 5;
        int backgroundType = 0;
        double backgroundOpacity = 1.0;
        int backgroundPattern = 0;
        QPoint backgroundPatternOffset = QPoint(0, 0);
        QString backgroundImage;
        QColor backgroundColor = QColor(Qt::black);
        QImage backgroundPatternImage;
        bool backgroundCustomOutput = false;
        int backgroundCustomWidth = 800;
        int backgroundCustomHeight = 600;
        bool state = false;
    };

    explicit KLBatchOutputSettings(QObject* parent);
    ~KLBatchOutputSettings() override;

    void GetFormat(QString& format, QByteArray& settings) const;
    void SetFormat(const QString& format, const QByteArray& settings);
    Restriction GetRestriction() const;
    void SetRestriction(Restriction restriction);
    double GetSize() const;
    void SetSize(double size);
    Unit GetUnit() const;
    void SetUnit(Unit unit);
    Side GetSide() const;
    void SetSide(Side side);
    int GetResolution() const;
    void SetResolution(int resolution);
    QString GetPath() const;
    void SetPath(const QString& path);
    FolderStructure GetFolderStructure() const;
    void SetFolderStructure(FolderStructure structure);
    NamingTemplate GetNamingTemplate(NamingPart part) const;
    void SetNamingTemplate(NamingPart part, NamingTemplate namingTemplate);
    QString GetCustomTemplate(NamingPart part) const;
    void SetCustomTemplate(NamingPart part, const QString& text);
    int GetStartNumber(NamingPart part) const;
    void SetStartNumber(NamingPart part, int number);
    int GetDigitsCount(NamingPart part) const;
    void SetDigitsCount(NamingPart part, int count);
    QString GetPrefixSeparator() const;
    void SetPrefixSeparator(const QString& separator);
    QString GetSuffixSeparator() const;
    void SetSuffixSeparator(const QString& separator);
    Transformation GetTransformationSettings() const;
    void SetTransformationSettings(const Transformation& transformation);
    Crop GetCropSettings() const;
    void SetCropSettings(const Crop& crop);
    QByteArray GetICCProfile() const;
    // Always stores and always emits AdvancedSettingsChanged.
    void SetICCProfile(const QByteArray& profile);

    void RestoreDefault();

    static QString GetOriginalFormat();
    static QString GetOriginalFormatName();
    // Where an image of the given size goes on a canvas of the same size when it
    // is rotated by angle degrees about its centre and kept inside the margins.
    // The placed size is the image's own for an image without area, and (-1, -1)
    // when the margins leave no room (or the placed size would not fit an int).
    static QTransform CalculateOutputTransformation(const QSize& size, int angle, const QMargins& margins,
                                                    QSize* placed);

signals:
    void FormatChanged();
    void RestrictionChanged();
    void PathChanged();
    void FolderStructureChanged();
    void NamingChanged();
    void PrefixSeparatorChanged();
    void SuffixSeparatorChanged();
    void TransformationChanged();
    void CropChanged();
    void AdvancedSettingsChanged();

private:
    KLBatchOutputSettingsPrivate* const d;
};
