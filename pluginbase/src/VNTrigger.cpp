/*
 * Passes the parent to QObject, which deletes the trigger along with that parent.
 */
#include "VNTrigger.h"

VNTrigger::VNTrigger(QObject* parent) : QObject(parent) {}
