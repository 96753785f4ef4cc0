/*
 * Keeps the root node by value, which needs the model's full header.
 */
#pragma once

#include "KLBatchInputModel.h"

class KLBatchInputModelPrivate
{
public:
    KLBatchInputModel::Node root;
};
