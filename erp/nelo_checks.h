// What every operation of the bridge library shares besides the result
// buffers (which are the libraries' common exchange): its own exception, the
// JSON wrapper of its messages and the four parameter checks.
//
// Messages of the checks reach the host wrapped as
// {"error":{"message":"..."}}; error bodies of the ERP service and messages
// of the platform reach it as they are.
#pragma once

#include <string>
#include <string_view>

#include "common/exception.h"

namespace nelo {

// The exception the ERP client raises; its message is the text the host
// receives.
class ENeloException : public common::Exception {
public:
    using common::Exception::Exception;
};

// {"error":{"message":<message as a JSON string>}}.
std::string ErrorJson(std::string_view message);

// target := value; when that is empty, target := fallback; when still
// empty, throws ENeloException(ErrorJson("<name> is missing")).
void RequireParam(std::string_view name, std::string& target, std::string_view value,
                  std::string_view fallback);
// Keeps a non-empty target; else target := value; then as RequireParam.
void RequireParam2(std::string_view name, std::string& target, std::string_view value);
// Throws as RequireParam when value is empty.
void RequireValue(std::string_view name, std::string_view value);
// Throws ENeloException(ErrorJson("<name>: File \"<file>\" not found")) when
// no such file exists.
void RequireFile(std::string_view name, std::string_view fileName);

// Delphi's StrToInt: the whole text a decimal 32-bit integer (blanks around
// it allowed), else common::Exception "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);

}  // namespace nelo
