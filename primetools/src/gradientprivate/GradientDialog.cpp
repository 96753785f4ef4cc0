// The gradient dialog and its stop editor: least bodies until they are built.

#include "GradientTool_p.h"

void GradientDialogFormDeleter::operator()(Ui::GradientDialogWidget*) const {}

void GradientPrivate::InitGradientList() {}
void GradientPrivate::LoadGradients() {}
void GradientPrivate::SetUpGradientDialog() {}
void GradientPrivate::SetUserColor(const QColor&) {}
void GradientPrivate::DestroyGradientDialog() {}
bool GradientPrivate::DialogEventFilter(QObject*, QEvent*) { return false; }
void GradientPrivate::SetStopColor(const QColor&) {}
void GradientPrivate::SyncTypeControls() {}
void GradientPrivate::UpdatePreviews() {}
void GradientPrivate::UpdateEditorBrush() {}
void GradientPrivate::UpdateEditorPreview() {}
QList<QColor> GradientPrivate::DefaultUserColors() { return {}; }
void GradientPrivate::ClearStopEditor() {}
void GradientPrivate::RenumberNodes(QList<ControlNode*>) {}
void GradientPrivate::setCurrentGradient(const QModelIndex&, const QModelIndex&) {}
void GradientPrivate::newGradient() {}
void GradientPrivate::saveGradients() {}
void GradientPrivate::removeStop() {}
void GradientPrivate::redColorChanged(int) {}
void GradientPrivate::greenColorChanged(int) {}
void GradientPrivate::blueColorChanged(int) {}
void GradientPrivate::opacityChanged(int) {}
void GradientPrivate::dialogTabChanged(int) {}
void GradientPrivate::controlNodeSelected(ControlNode*, bool) {}
void GradientPrivate::controlNodePosChanged(ControlNode*, QPointF) {}
void GradientPrivate::deleteGradient() {}
void GradientPrivate::BgColorBtnClicked() {}
void GradientPrivate::FgColorBtnClicked() {}
void GradientPrivate::OnUserColorActivated(int) {}
void GradientPrivate::CopyBtnClicked() {}
void GradientPrivate::DeleteGradient() {}
void GradientPrivate::SaveCurrentBtnClicked() {}
void GradientPrivate::OKBtnClicked() {}
void GradientPrivate::ZoomIn() {}
void GradientPrivate::ZoomOut() {}
void GradientPrivate::NoZoom() {}
void GradientPrivate::DlgAboutToShow() {}
void GradientPrivate::GradientDblClicked(const QModelIndex&) {}
void GradientPrivate::GradientClicked(const QModelIndex&) {}
void GradientPrivate::DialogDestroyed() {}
void GradientPrivate::TypeChanged(int) {}
void GradientPrivate::RepeatCountChanged(int) {}
void GradientPrivate::DrawOutside(bool) {}
