#pragma once

// What the built edit tools file holds.
namespace PluginFileExpected
{
constexpr const char* FileName = "edittools.so";
constexpr const char* IID = "edit tools/1.0";
constexpr const char* ClassName = "VNEditTools";
constexpr int ToolCount = 11;
constexpr const char* FirstToolName = "Document I/O";
constexpr const char* LastToolUid = "{00000000-0000-0000-0000-000000000013}";
} // namespace PluginFileExpected
