#pragma once
// The document input/output tool: every opening of a file runs through its
// open callback, which the image file manager calls for each path of a
// request; saving, exporting, printing and the batch input come with it.

#include "VNGeneralTool.h"

class VNDocumentIO : public VNGeneralTool
{
    Q_OBJECT
public:
    VNDocumentIO();

    // Registers the open callback with the image file manager, when there is
    // one; it stays registered for the tool's life.
    void Initialize() override;

    // The image file manager's open callback; context is the tool. Refuses a
    // call from another thread than the tool's with a log line. A null flag
    // is replaced by a local one.
    static bool OpenCallback(const QString& path, bool* proceed, void* context);
    // Reads the file into a new document and hands it to the document
    // manager; true when the manager took it. Out of memory and a document
    // without pixels clear *proceed, which stops the rest of the request.
    bool OpenFile(const QString& path, bool* proceed);

private:
    Q_DISABLE_COPY(VNDocumentIO)
};
