#pragma once
// Batch texts that the reader refuses however they are reached: a document
// type that declares an entity of unclosed elements, and a tree nested past
// the reader's depth behind a comment that holds a quote.

#include <QtCore/QString>

namespace BatchRefusedTexts
{
// The batch with an entity of 1,300 unclosed elements referenced 70 times in
// its empty input: 4 KB that a parser expanding it would nest 91,000 levels
// deep.
inline QString UnclosedEntity(const QString& batch)
{
    return QString(batch)
        .replace(QStringLiteral("<!DOCTYPE batch>"),
                 QStringLiteral("<!DOCTYPE batch [<!ENTITY a \"%1\">]>").arg(QStringLiteral("<a>").repeated(1300)))
        .replace(QStringLiteral("<input/>"), QStringLiteral("<input>%1</input>").arg(QStringLiteral("&a;").repeated(70)));
}

// The batch with a comment holding a quote in its document type and, in its
// empty input, that many levels of folders.
inline QString QuotedComment(const QString& batch, int levels = 0)
{
    QString text = QString(batch).replace(QStringLiteral("<!DOCTYPE batch>"), QStringLiteral("<!DOCTYPE batch [<!-- ' -->]>"));
    if (levels > 0)
        text.replace(QStringLiteral("<input/>"),
                     QStringLiteral("<input>%1</input>")
                         .arg(QStringLiteral("<inputElement>").repeated(levels)
                              + QStringLiteral("</inputElement>").repeated(levels)));
    return text;
}
} // namespace BatchRefusedTexts
