/* The INI reader of the browser build: the interface of Debian's inih
 * (libinih-dev), whose source the archive may not serve, for the one
 * entry point the tree uses. Lines as inih reads them by default: at most
 * INI_MAX_LINE bytes, a UTF-8 byte order mark skipped, ';' and '#' starting
 * a comment line, ';' after a space starting a comment at the end of a
 * line, [section] lines, NAME=VALUE or NAME:VALUE with spaces trimmed,
 * indented lines continuing the previous value, and every line handed on
 * as soon as it is read. */
#ifndef DALVENT_WEB_INI_H
#define DALVENT_WEB_INI_H

#ifdef __cplusplus
extern "C" {
#endif

#define INI_MAX_LINE 200

/* Like fgets: the next line into `str` (at most num - 1 bytes), null at the end. */
typedef char* (*ini_reader)(char* str, int num, void* stream);
/* One value; nonzero when it was taken, zero marks its line bad. */
typedef int (*ini_handler)(void* user, const char* section, const char* name, const char* value);

/* 0 when every line was good, else the number of the first bad one. */
int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user);

#ifdef __cplusplus
}
#endif

#endif
