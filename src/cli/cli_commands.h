#pragma once

// The commands of fotavel-cli. Each takes the arguments after its name,
// prints its results on standard output and its errors on standard error,
// and returns an exit status (cli_args.h). Usage errors are thrown as
// UsageError.

#include <span>
#include <string>

int RunExif(std::span<const std::string> args);
int RunLunar(std::span<const std::string> args);
int RunHolidays(std::span<const std::string> args);
int RunPage(std::span<const std::string> args);
int RunSheet(std::span<const std::string> args);
int RunCalendar(std::span<const std::string> args);
