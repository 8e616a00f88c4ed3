/* Declarations the browser's C library lacks, given to every source of the
   browser build; platform/display/web/host.cpp defines them. */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
#ifdef __cplusplus
}
#endif
