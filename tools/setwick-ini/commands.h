// The commands of setwick-ini.  Each returns its exit status, or throws a
// Failure.
#pragma once

#include "command_line.h"

int RunCommand(const Options &options);

int Get(const Options &options);
int Set(const Options &options);
int Del(const Options &options);
int Sections(const Options &options);
int Tags(const Options &options);
int Merge(const Options &options);
int Fmt(const Options &options);
int Dump(const Options &options);
int Check(const Options &options);
