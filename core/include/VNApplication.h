#pragma once
// The application object of the programs that load plug-ins (the editor and the
// batch server). It knows where the settings files and the data folders are,
// reads and writes every user value through static operations, applies the
// theme and the language, lists the pattern images and loads the plug-in files.
// Nearly every operation is static and reaches the object through GetInstance;
// without a VNApplication they return their defaults and do nothing.

#include "core_export.h"

#include <QtCore/QFlags>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtWidgets/QApplication>

#include <vector>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

class IBrushFactory;
class VNApplicationPrivate;

class CORE_EXPORT VNApplication : public QApplication
{
    Q_OBJECT
public:
    // The well-known user values; GetName gives their keys.
    enum UseDataRole : qint32
    {
        VersionData = 1,
        LanguageIndexData = 2,
        ThemePathData = 3,
        WorkingProfileIDData = 4,
        MissingPolicyData = 5,
        EqualPolicyData = 6,
        NotEqualPolicyData = 7,
        ColorSpaceMismatchPolicyData = 8,
        ShowPNGCompressionData = 9,
        ShowJPGCompressionData = 10,
        ShowTIFCompressionData = 11,
        PathOpenData = 12,
        PathExportData = 13,
        SaveAsSuffixData = 14,
        BatchPathOpenData = 15,
        BatchPathInputData = 16,
        BatchPathOutputData = 17,
        BackgroundData = 18,
        ForegroundData = 19,
        MaskBackgroundData = 20,
        MaskForegroundData = 21,
        StartupWindowShowData = 22,
        CheckForUpdateData = 23,
        UpdateRemindData = 24,
        UpdateRemindDateData = 25,
        TexturePatternIndexData = 26
    };

    enum ThemeType : qint32
    {
        DarkTheme = 1,
        LightTheme = 2
    };

    // Colour-management policies: stored here as plain integers; the settings
    // page and the image file readers give the values their meaning.
    enum ColorManagementMissingPolicy : qint32
    {
    };
    enum ColorManagementEqualPolicy : qint32
    {
    };
    enum ColorManagementNotEqualPolicy : qint32
    {
    };
    enum ColorManagementColorSpaceMismatchPolicy : qint32
    {
    };

    // What a flag-driven LoadPlugins takes from the plug-in folders.
    enum PluginsLoadType : qint32
    {
        LoadAdjustments = 0x01,
        LoadFilters = 0x02,
        LoadImageFiles = 0x04,
        LoadBrushes = 0x08,
        LoadTools = 0x10
    };
    Q_DECLARE_FLAGS(PluginsLoadTypes, PluginsLoadType)

    VNApplication(int& argc, char** argv);
    ~VNApplication() override;

    static VNApplication* GetInstance();

    // User values in "user.ini", application values in "app.ini".
    static QVariant GetUserValue(const QString& key, const QVariant& defaultValue = QVariant());
    // A value equal to the stored one leaves the file untouched.
    static void SetUserValue(const QString& key, const QVariant& value);
    // Values saved together: the file is rewritten once for all of them.
    static void SetUserValues(const QVariantMap& values);
    static QVariant GetApplicationValue(const QString& key, const QVariant& defaultValue = QVariant());
    static void SetAppicationValue(const QString& key, const QVariant& value);
    // The key of a well-known user value; empty outside the roles.
    static QString GetName(UseDataRole role);

    // The folders of "app.ini" and "user.ini".
    static QString GetDataFolder();
    static QString GetUserDataFolder();
    static void SetDataFolder(const QString& folder);
    static void SetUserDataFolder(const QString& folder);

    static QColor GetBackground();
    static void SetBackground(const QColor& color);
    static QColor GetForeground();
    static void SetForeground(const QColor& color);
    static QColor GetMaskBackground();
    static void SetMaskBackground(const QColor& color);
    static QColor GetMaskForeground();
    static void SetMaskForeground(const QColor& color);
    static QString GetPathOpen();
    static void SetPathOpen(const QString& path);
    static QString GetPathExport();
    static void SetPathExport(const QString& path);
    static QString GetBatchPathOpen();
    static void SetBatchPathOpen(const QString& path);
    static QString GetBatchPathInput();
    static void SetBatchPathInput(const QString& path);
    static QString GetBatchPathOutput();
    static void SetBatchPathOutput(const QString& path);
    static ColorManagementMissingPolicy GetColorManagementMissingPolicy();
    static void SetColorManagementMissingPolicy(ColorManagementMissingPolicy policy);
    static ColorManagementEqualPolicy GetColorManagementEqualPolicy();
    static void SetColorManagementEqualPolicy(ColorManagementEqualPolicy policy);
    static ColorManagementNotEqualPolicy GetColorManagementNotEqualPolicy();
    static void SetColorManagementNotEqualPolicy(ColorManagementNotEqualPolicy policy);
    static ColorManagementColorSpaceMismatchPolicy GetColorManagementColorSpaceMismatchPolicy();
    static void SetColorManagementColorSpaceMismatchPolicy(ColorManagementColorSpaceMismatchPolicy policy);
    static bool IsPNGCompressionVisible();
    static void SetPNGCompressionVisible(bool visible);
    static bool IsJPGCompressionVisible();
    static void SetJPGCompressionVisible(bool visible);
    static bool IsTIFCompressionVisible();
    static void SetTIFCompressionVisible(bool visible);
    static int GetTexturePatternIndex();
    static void SetTexturePatternIndex(int index);

    // The gradient brush of the gradient tool; held in memory only.
    static QBrush GetGradient();
    static void SetGradient(const QBrush& brush);
    // The brush factory of the brush presets plug-in, or null.
    static IBrushFactory* GetBrushFactory();
    // Milliseconds before a long operation shows its progress dialog.
    static int GetProgressTimeout();
    // Asks the plug-ins to finish pending work (FlushPluginData).
    static void FlushData();
    void RegisterRefineSelectionAction(QAction* action);
    QAction* GetRefineSelection() const;

    // The installation's resource folder: the program folder's "../Resources".
    static QString GetResourcePath();
    // Names the installation's ImageMagick policy folder ("ImageMagick" in the
    // resource folder) to ImageMagick, unless the environment already names
    // one. It changes the environment and works without an application
    // object: a program calls it first, before any thread starts.
    static void UseInstallationMagickPolicy();
    // The theme's resource folder: ":/Dark", ":/Light", or empty.
    static QString GetName(ThemeType theme);
    static ThemeType GetApplicationTheme();
    static void SetApplicationTheme(ThemeType theme);
    // Applies the stored theme's style sheet.
    bool LoadTheme();
    ThemeType GetTheme() const;

    QStringList GetLanguages();
    bool LoadLanguage(const QString& code);
    QString GetLanguage() const;
    static QString GetLanguageName(const QString& code);
    // The language chosen at installation.
    static QString GetDefaultLanguage();

    // Adds the folder's pattern images; returns how many were added.
    int LoadPatterns(const QString& folder);
    static int GetPatternCount();
    static QString GetPatternFile(int index);

    // Every plug-in file of the brush and the general folder of "plugins.ini".
    static void LoadPlugins();
    // The files of those folders that the flags select.
    static void LoadPlugins(PluginsLoadTypes flags);
    // Exactly these files, in order.
    static void LoadPlugins(const QStringList& files);
    static void LoadPlugin(const QString& file);
    // Every loaded file, last loaded first.
    static void UnloadPlugins();
    // The files of these names; their records are forgotten.
    static void UnloadPlugins(const QStringList& files);
    static void UnloadPlugin(const QString& file);
    // The files that did not load, in load order.
    static std::vector<QString> GetErrorPlugins();
    static QString GetErrorInfo(const QString& file);

signals:
    void BackgroundChanged();
    void ForegroundChanged();
    void MaskBackgroundChanged();
    void MaskForegroundChanged();
    void TexturePatternChanged(int index);
    void PluginLoading(QString fileName);
    void PluginLoaded(QString fileName);
    void PluginLoadingError(QString fileName, QString error);
    void PluginsLoadingFinished();
    void RefineSelectionRegistered(QAction* pAction);
    void FlushPluginData();

private:
    Q_DISABLE_COPY(VNApplication)
    friend class VNApplicationPrivate;
    VNApplicationPrivate* d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VNApplication::PluginsLoadTypes)
