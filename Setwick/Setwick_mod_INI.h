/*
 * Setwick's settings record and its loading from and saving to the settings
 * file.
 */
#ifndef SETWICK_SETWICK_MOD_INI_H
#define SETWICK_SETWICK_MOD_INI_H

#include <setwick/ini.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { SETWICK_TEXT_SIZE = 100 }; /* at most 99 bytes of text and the terminating zero */

typedef struct SettingsRecord {
    int panel; /* handle of the loaded panel, or the negative load error */
    int top;
    int left;
    char text[SETWICK_TEXT_SIZE];
    int power;
    int option1;
    double settingTime;
} SettingsRecord;

/* The program's one global: it lives for the whole run. */
extern SettingsRecord glovar;

/* Reads the file into glovar: 1 when read and applied, 0 when the record is
   left unchanged. */
int Proc_OpenINI(const char *path);

/* Writes glovar to the file: 1 when it was written, otherwise the library's
   negative error code of what failed. */
int Proc_SaveINI(const char *path);

/* Copies a string item into a text field of SETWICK_TEXT_SIZE bytes, cut so
   that no character is split; a missing item leaves the field unchanged. */
void Tam_Ini_GetStringCopy(IniFile ini, const char *section, const char *tag, char *destination);

#ifdef __cplusplus
}
#endif

#endif /* SETWICK_SETWICK_MOD_INI_H */
