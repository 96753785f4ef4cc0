#pragma once
// The main window's top tool bar: the document list, a container for the
// program's and tools' controls, the export settings and the export actions,
// in fixed positions. One instance; it dies with its parent.

#include "gui_export.h"

#include "KLToolBar.h"

class KLDocumentsComboBox;
class KLExportActionContainer;
class KLExportSettings;
class KLToolBarContainer;

class GUI_EXPORT KLMainToolBarManager : public KLToolBar
{
    Q_OBJECT
public:
    static void InitInstance(const QString& title, QWidget* parent);
    static KLMainToolBarManager* Instance();
    static void ReleaseInstance();

    ~KLMainToolBarManager() override;

    void SetDocumentList(KLDocumentsComboBox* list);
    KLDocumentsComboBox* GetDocumentList() const;
    void AddToMainContainer(QWidget* widget, int position);
    void AddToMainContainer(QAction* action, int position);
    void AddToExportContainer(QWidget* widget, int position);
    void AddToExportContainer(QAction* action, int position);

    QSize GetExportSize() const;
    int GetExportFileLimit() const;
    QString GetExportFileFormat() const;
    QString GetDefaultExportFileFormat() const;

private:
    KLMainToolBarManager(const QString& title, QWidget* parent);
    explicit KLMainToolBarManager(QWidget* parent);
    void Build();

    KLDocumentsComboBox* m_documentList = nullptr;
    KLToolBarContainer* m_mainContainer;
    KLExportSettings* m_exportSettings;
    KLExportActionContainer* m_exportActionContainer;

    static KLMainToolBarManager* m_pInstance;
};
