/* The INI reader of the browser build: see ini.h. */
#include "ini.h"

#include <ctype.h>
#include <string.h>

/* The cast matters for bytes above 127: isspace is undefined for a negative char. */
static char* skip_space(char* s) {
    while (*s && isspace((unsigned char)*s)) s++;
    return s;
}

static char* trim_end(char* s) {
    /* Trims in place by writing NULs backwards; the p > s test stops it on an empty or all-blank
       string. */
    char* p = s + strlen(s);
    while (p > s && isspace((unsigned char)p[-1])) *--p = '\0';
    return s;
}

/* The first of `chars` in s, or a ';' after a space (a comment); the end of s when none. */
static char* find_char_or_comment(char* s, const char* chars) {
    /* A ';' counts only right after a space: "x;y" is kept whole, while "x ;y" stops at the ';'
       and leaves the space for trim_end. */
    int was_space = 0;
    while (*s && (!chars || !strchr(chars, *s)) && !(was_space && *s == ';')) {
        was_space = isspace((unsigned char)*s);
        s++;
    }
    return s;
}

/* Names over 49 characters are cut; strncpy alone would leave those unterminated. */
static void copy_name(char* to, const char* from, size_t size) {
    strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}

int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    char line[INI_MAX_LINE];
    char section[50] = "";
    char previous[50] = "";
    int lineno = 0;
    int error = 0;

    while (reader(line, (int)sizeof line, stream) != 0) {
        lineno++;
        char* start = line;
        if (lineno == 1 && (unsigned char)start[0] == 0xEF && (unsigned char)start[1] == 0xBB &&
            (unsigned char)start[2] == 0xBF)
            start += 3;
        /* Must be read before skip_space drops the leading space, and after the byte order mark is
           skipped. */
        int indented = start[0] != '\0' && isspace((unsigned char)start[0]);
        start = skip_space(trim_end(start));

        if (*start == ';' || *start == '#') {
            /* a whole-line comment */
        } else if (previous[0] && *start && indented) {
            char* end = find_char_or_comment(start, 0);
            *end = '\0';
            trim_end(start);
            /* The handler is called first, so later lines still reach it after an error, while
               error keeps the first bad line. */
            if (!handler(user, section, previous, start) && !error) error = lineno;
        } else if (*start == '[') {
            char* end = find_char_or_comment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                copy_name(section, start + 1, sizeof section);
                /* An indented line right after a section header is then read as its own name and
                   value, not as a continuation. */
                previous[0] = '\0';
            } else if (!error) {
                error = lineno;
            }
        } else if (*start) {
            /* The first separator wins: "a:b=c" gives name "a" and value "b=c". */
            char* end = find_char_or_comment(start, "=:");
            if (*end == '=' || *end == ':') {
                *end = '\0';
                char* name = trim_end(start);
                char* value = skip_space(end + 1);
                end = find_char_or_comment(value, 0);
                *end = '\0';
                trim_end(value);
                copy_name(previous, name, sizeof previous);
                if (!handler(user, section, name, value) && !error) error = lineno;
            } else if (!error) {
                error = lineno;
            }
        }
    }
    return error;
}
