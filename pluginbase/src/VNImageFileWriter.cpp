/*
 * Passes the parent to QObject, which deletes the writer along with that parent.
 */
#include "VNImageFileWriter.h"

VNImageFileWriter::VNImageFileWriter(QObject* parent) : QObject(parent) {}
