// Element and attribute names of the XML documents exchanged with the value
// server (request, value and verification documents). Exact and
// case-sensitive; no namespace.
#pragma once

namespace templating::names {

// Elements
inline constexpr const char* object = "object";
inline constexpr const char* field = "field";
inline constexpr const char* table = "table";
inline constexpr const char* row = "row";
inline constexpr const char* cellTemplate = "cell-template";
inline constexpr const char* cell = "cell";
inline constexpr const char* dataBase = "dataBase";  // root of the verification documents

// Attributes
inline constexpr const char* name = "name";
inline constexpr const char* id = "id";
inline constexpr const char* condition = "condition";
inline constexpr const char* orderby = "orderby";
inline constexpr const char* numCol = "numCol";
inline constexpr const char* numRow = "numRow";
inline constexpr const char* format = "format";
inline constexpr const char* value = "value";
inline constexpr const char* radical = "radical";  // the table code of a verification

}  // namespace templating::names
