#pragma once

#include <QString>

namespace fq {

// The value block of field i in the generated ASP pages: the field's value,
// HTML-encoded, a Null value writing nothing.
inline QString aspValueBlock(int i)
{
    return "<%=Server.HTMLEncode(Rs(" + QString::number(i) + ") & \"\")%>";
}

} // namespace fq
