/*
 * Gives KLRenderTask, base of the queued tasks, its destructor.
 */
#include "KLRenderTask.h"

KLRenderTask::~KLRenderTask() = default;
