/*
 * Plain storage behind a style group; the list does not delete its styles.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class KLStyle;

class KLStyleGroupPrivate
{
public:
    QString name;
    QString uid;
    QList<KLStyle*> styles;
};
