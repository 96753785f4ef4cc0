/*
 * Declares a settings page that hands out its general, advanced and footer areas as plain widgets
 * and carries a State and a ContentPolicy, both readable and writable as Qt properties.
 */
#pragma once
// The base of a settings page with general and advanced settings, switched
// by a small state button in the top-right corner.

#include "widgetkit_export.h"

#include <QtWidgets/QWidget>

class KLSettingsWidgetPrivate;

class WIDGETKIT_EXPORT KLSettingsWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(State state READ GetState WRITE SetState)
    Q_PROPERTY(ContentPolicy policy READ GetPolicy WRITE SetPolicy)
public:
    enum ContentPolicy
    {
        HideBasicOptions = 0,
        AddAdvancedOptions = 1
    };
    Q_ENUM(ContentPolicy)
    enum State
    {
        Basic = 0,
        Advanced = 1
    };
    // Registered with the meta-object system, so that values of the state property can be
    // converted to and from their names.
    Q_ENUM(State)

    explicit KLSettingsWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLSettingsWidget() override;

    QWidget* GetGeneralContent() const;
    QWidget* GetAdvancedContent() const;
    QWidget* GetFooterContent() const;
    State GetState() const;
    ContentPolicy GetPolicy() const;
    void SetBasicButtonText(const QString& text);
    void SetAdvancedButtonText(const QString& text);
    void ShowStateButton(bool show);

signals:
    // The argument type is spelled with its class because string-based connections compare
    // signatures as text.
    void StateChanged(KLSettingsWidget::State state);
    void PolicyChanged(KLSettingsWidget::ContentPolicy policy);
    void BasicActivated();
    void AdvancedActivated();

public slots:
    void SetState(KLSettingsWidget::State state);
    void SetPolicy(KLSettingsWidget::ContentPolicy policy);

private:
    // The type is incomplete here, so code that reads or deletes it must see its definition.
    KLSettingsWidgetPrivate* d;
};
