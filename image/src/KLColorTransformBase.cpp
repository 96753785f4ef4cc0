/*
 * Supplies empty bodies for applying and inverting a colour transformation on whole images and on
 * single pixels. A call through the base class therefore gives no sign that a form was not
 * overridden.
 */
#include "KLColorTransformBase.h"

// A transformation overrides only the forms it supports; the others leave their
// argument as it is.

KLColorTransformBase::~KLColorTransformBase() = default;

void KLColorTransformBase::operator()(KLImage<KLRGBA32i, 128, 128>&) const {}
void KLColorTransformBase::operator()(QImage&) const {}
void KLColorTransformBase::operator()(KLHSLA&) const {}
void KLColorTransformBase::operator()(KLRGBA128f&) const {}
void KLColorTransformBase::operator()(KLRGBA128i&) const {}
void KLColorTransformBase::operator()(KLRGBA64f&) const {}
void KLColorTransformBase::operator()(KLRGBA64i&) const {}
void KLColorTransformBase::operator()(KLRGBA32i&) const {}

// KLHSLA has a forward form above but no counterpart among these.
void KLColorTransformBase::Invert(KLImage<KLRGBA32i, 128, 128>&) const {}
void KLColorTransformBase::Invert(QImage&) const {}
void KLColorTransformBase::Invert(KLRGBA128f&) const {}
void KLColorTransformBase::Invert(KLRGBA128i&) const {}
void KLColorTransformBase::Invert(KLRGBA64f&) const {}
void KLColorTransformBase::Invert(KLRGBA64i&) const {}
void KLColorTransformBase::Invert(KLRGBA32i&) const {}
