#pragma once
// Where the tools find the document view of a sub-window.

class KLDocumentInterface;
class KLMdiSubWindow;
class VNDocumentView;

// The view of the document widget that the sub-window holds; null when it
// holds something else, such as a batch view.
VNDocumentView* EditToolViewOf(KLMdiSubWindow* subWindow);
KLDocumentInterface* EditToolDocumentOf(VNDocumentView* view);
