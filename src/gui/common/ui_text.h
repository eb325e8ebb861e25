// The window's texts in the language in use: the same catalog as the core's
// (core/text/translate.h), whose message ids are the Japanese texts as the window shows them.
#pragma once

#include <QString>

#include "core/text/translate.h"

namespace partivo::gui {

// The text in the language in use, as a QString; japanese is its message id.
inline QString QTr(const char* japanese) { return QString::fromUtf8(partivo::Tr(japanese)); }
// A text that names a count (see partivo::TrN); japanese and japanesePlural are the same text.
inline QString QTrN(const char* japanese, const char* japanesePlural, unsigned long n) {
    return QString::fromUtf8(partivo::TrN(japanese, japanesePlural, n));
}

}  // namespace partivo::gui
