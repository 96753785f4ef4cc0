/*
 * Holds a link label's text and integer-keyed variant data, with a pointer to its owner.
 */
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

class KLLinkLabel;

class KLLinkLabelPrivate
{
public:
    explicit KLLinkLabelPrivate(KLLinkLabel* owner)
        : owner(owner)
    {
    }

    KLLinkLabel* owner;
    QString text;
    QMap<int, QVariant> data;
};
