#pragma once

// What the built prime tools file holds.
namespace PluginFileExpected
{
constexpr const char* FileName = "primetools.so";
constexpr const char* IID = "prime tools/1.0";
constexpr const char* ClassName = "VNPrimeTools";
constexpr int ToolCount = 18;
constexpr const char* FirstToolName = "Fillcan";
constexpr const char* LastToolUid = "{B0000000-0000-0000-0000-000000000027}";
} // namespace PluginFileExpected
