// The program's numbered texts: message n is string 10000 + n. One table for every subsystem.
#pragma once

#include <initializer_list>
#include <string>

namespace skr {

// The text of message n (n may be given as 5 or as 10005); empty when there is none.
std::string MessageText(int n);

// Texts with one "%s" or "%d" placeholder, filled.
std::string FormatMessage(int n, const std::string& arg);

// A text with several "%s" or "%d" places, filled in order.
std::string FormatMessage(int n, std::initializer_list<std::string> args);

} // namespace skr
