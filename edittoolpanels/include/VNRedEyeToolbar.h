#pragma once
// The option bar of the red-eye correction: the correction level.

#include "edittoolpanels_export.h"

#include <QtWidgets/QWidget>

namespace Ui
{
class RedEye;
}

class EDITTOOLPANELS_EXPORT VNRedEyeToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit VNRedEyeToolbar(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNRedEyeToolbar() override;

    // The level, 0.01 to 10 in two decimals.
    double GetIntensity() const;
    void SetIntensity(double intensity);

private:
    Q_DISABLE_COPY(VNRedEyeToolbar)
    Ui::RedEye* m_form;
};
