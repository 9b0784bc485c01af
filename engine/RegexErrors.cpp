/*
 * Turns the number PCRE2 gives for a failed compile into a short Spanish phrase. A constant table
 * pairs PCRE2's own error macros with the wording, and the one public function walks it from the
 * top until a code is equal, then hands back a copy of that text. A number without a row gets a
 * phrase built from the number itself, so the caller has something to show for whatever value it
 * passes. Nothing here is written after the program is built, so calls need no order and threads
 * can make them at the same time.
 */
#include "engine/RegexErrors.h"

// pcre2.h insists on this macro and stops the build when it is not defined first, so the
// definition has to stay above the include. Width 8 agrees with the UTF-8 patterns and with the
// pcre2_real_code_8 type that Regex.h declares. The table below takes only the error macros from
// the header; no PCRE2 function is called here, so this code needs the library's header and not a
// compiled pattern.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace engine {

namespace {

// One row of the table. It stays a plain aggregate of a number and a pointer, so that the whole
// array can be constexpr and needs no set-up at run time. Rows are written as {code, text}, which
// ties the braces below to the order of these two fields.
struct Reason {
    // Always given by macro and not as a bare number, so a misspelt name, or one that the
    // installed header lacks, fails the build and cannot become a row that never matches. PCRE2
    // numbers its compile errors above zero and its matching and UTF errors below zero; the rows
    // hold compile errors only.
    int code;
    // Points to a string literal, so it lives as long as the program and nobody frees it. It must
    // not be null, because a std::string is made from it. Braces in a text, as in "\\x{}", are
    // meant to be read by the user: the text is no format string and must not be passed to one.
    // Two codes may share a wording, as the two for parentheses nested too deeply do, so the code
    // cannot be recovered from the text.
    const char* text;
};

// Every compile error of PCRE2 10.42. Errors that only another build of the
// library, another code unit width or our own options could cause (no
// Unicode, UTF-16, a NULL pattern) are worded too: a text that reaches the
// user is never PCRE2's English.
constexpr Reason Reasons[] = {
    {PCRE2_ERROR_END_BACKSLASH, "'\\' sin nada detrás"},
    {PCRE2_ERROR_END_BACKSLASH_C, "'\\c' sin nada detrás"},
    {PCRE2_ERROR_UNKNOWN_ESCAPE, "secuencia de escape desconocida"},
    {PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, "los números de {} están en orden inverso"},
    {PCRE2_ERROR_QUANTIFIER_TOO_BIG, "número demasiado grande en {}"},
    {PCRE2_ERROR_MISSING_SQUARE_BRACKET, "falta el ']' que cierra una clase"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, "secuencia de escape no válida dentro de una clase"},
    {PCRE2_ERROR_CLASS_RANGE_ORDER, "rango de la clase en orden inverso"},
    {PCRE2_ERROR_QUANTIFIER_INVALID, "el cuantificador no sigue a nada que se pueda repetir"},
    {PCRE2_ERROR_INTERNAL_UNEXPECTED_REPEAT, "error interno de PCRE2 (repetición inesperada)"},
    {PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY, "carácter no reconocido tras '(?' o '(?-'"},
    {PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS, "una clase POSIX solo puede ir dentro de '[...]'"},
    {PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING, "no se admiten elementos de ordenación POSIX"},
    {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, "falta el ')' que cierra un grupo"},
    {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, "referencia a un grupo que no existe"},
    {PCRE2_ERROR_NULL_PATTERN, "no hay expresión"},
    {PCRE2_ERROR_BAD_OPTIONS, "opciones de compilación no reconocidas"},
    {PCRE2_ERROR_MISSING_COMMENT_CLOSING, "falta el ')' que cierra un comentario '(?#'"},
    {PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP, "demasiados paréntesis anidados"},
    {PCRE2_ERROR_PATTERN_TOO_LARGE, "la expresión es demasiado grande"},
    {PCRE2_ERROR_HEAP_FAILED, "no queda memoria para la expresión"},
    {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, "un ')' no cierra ningún grupo"},
    {PCRE2_ERROR_INTERNAL_CODE_OVERFLOW, "error interno de PCRE2 (desbordamiento del código)"},
    {PCRE2_ERROR_MISSING_CONDITION_CLOSING, "falta el ')' que cierra una condición"},
    {PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH, "la aserción hacia atrás no tiene longitud fija"},
    {PCRE2_ERROR_ZERO_RELATIVE_REFERENCE, "no se admite una referencia relativa cero"},
    {PCRE2_ERROR_TOO_MANY_CONDITION_BRANCHES, "un grupo condicional tiene más de dos ramas"},
    {PCRE2_ERROR_CONDITION_ASSERTION_EXPECTED, "se esperaba una aserción tras '(?('"},
    {PCRE2_ERROR_BAD_RELATIVE_REFERENCE, "se esperaba un dígito tras '(?+' o '(?-'"},
    {PCRE2_ERROR_UNKNOWN_POSIX_CLASS, "clase POSIX desconocida"},
    {PCRE2_ERROR_INTERNAL_STUDY_ERROR, "error interno de PCRE2 (estudio de la expresión)"},
    {PCRE2_ERROR_UNICODE_NOT_SUPPORTED, "esta versión de PCRE2 no admite Unicode"},
    {PCRE2_ERROR_PARENTHESES_STACK_CHECK, "demasiados paréntesis anidados"},
    {PCRE2_ERROR_CODE_POINT_TOO_BIG, "el valor del carácter en \\x{} o \\o{} es demasiado grande"},
    {PCRE2_ERROR_LOOKBEHIND_TOO_COMPLICATED, "la aserción hacia atrás es demasiado compleja"},
    {PCRE2_ERROR_LOOKBEHIND_INVALID_BACKSLASH_C, "no se admite '\\C' en una aserción hacia atrás"},
    {PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE,
     "no se admiten \\F, \\L, \\l, \\N{nombre}, \\U ni \\u"},
    {PCRE2_ERROR_CALLOUT_NUMBER_TOO_BIG, "el número tras '(?C' es mayor que 255"},
    {PCRE2_ERROR_MISSING_CALLOUT_CLOSING, "falta el ')' que cierra '(?C'"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_VERB,
     "secuencia de escape no válida en el nombre de un (*VERBO)"},
    {PCRE2_ERROR_UNRECOGNIZED_AFTER_QUERY_P, "carácter no reconocido tras '(?P'"},
    {PCRE2_ERROR_MISSING_NAME_TERMINATOR, "falta el final del nombre de un grupo"},
    {PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME, "dos grupos tienen el mismo nombre"},
    {PCRE2_ERROR_INVALID_SUBPATTERN_NAME, "el nombre de un grupo no puede empezar por un dígito"},
    {PCRE2_ERROR_UNICODE_PROPERTIES_UNAVAILABLE, "esta versión de PCRE2 no admite \\P, \\p ni \\X"},
    {PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY, "secuencia \\P o \\p mal formada"},
    {PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY, "propiedad desconocida tras \\P o \\p"},
    {PCRE2_ERROR_SUBPATTERN_NAME_TOO_LONG,
     "el nombre de un grupo es demasiado largo (32 como máximo)"},
    {PCRE2_ERROR_TOO_MANY_NAMED_SUBPATTERNS, "demasiados grupos con nombre (10000 como máximo)"},
    {PCRE2_ERROR_CLASS_INVALID_RANGE, "rango de la clase no válido"},
    {PCRE2_ERROR_OCTAL_BYTE_TOO_BIG, "el valor octal es mayor que \\377"},
    {PCRE2_ERROR_INTERNAL_OVERRAN_WORKSPACE, "error interno de PCRE2 (espacio de trabajo agotado)"},
    {PCRE2_ERROR_INTERNAL_MISSING_SUBPATTERN, "error interno de PCRE2 (grupo no encontrado)"},
    {PCRE2_ERROR_DEFINE_TOO_MANY_BRANCHES, "un grupo DEFINE tiene más de una rama"},
    {PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE, "falta la '{' tras \\o"},
    {PCRE2_ERROR_INTERNAL_UNKNOWN_NEWLINE, "error interno de PCRE2 (fin de línea desconocido)"},
    {PCRE2_ERROR_BACKSLASH_G_SYNTAX, "\\g debe ir seguido de un nombre o un número"},
    {PCRE2_ERROR_PARENS_QUERY_R_MISSING_CLOSING, "falta el ')' tras '(?R'"},
    {PCRE2_ERROR_VERB_ARGUMENT_NOT_ALLOWED, "este (*VERBO) no admite argumento"},
    {PCRE2_ERROR_VERB_UNKNOWN, "(*VERBO) desconocido o mal formado"},
    {PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG, "el número de grupo es demasiado grande"},
    {PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED, "se esperaba el nombre de un grupo"},
    {PCRE2_ERROR_INTERNAL_PARSED_OVERFLOW, "error interno de PCRE2 (desbordamiento del análisis)"},
    {PCRE2_ERROR_INVALID_OCTAL, "carácter no octal en \\o{} (¿falta la '}'?)"},
    {PCRE2_ERROR_SUBPATTERN_NAMES_MISMATCH, "grupos del mismo número con nombres distintos"},
    {PCRE2_ERROR_MARK_MISSING_ARGUMENT, "(*MARK) necesita un argumento"},
    {PCRE2_ERROR_INVALID_HEXADECIMAL, "carácter no hexadecimal en \\x{} (¿falta la '}'?)"},
    {PCRE2_ERROR_BACKSLASH_C_SYNTAX, "\\c debe ir seguido de un carácter ASCII imprimible"},
    {PCRE2_ERROR_BACKSLASH_K_SYNTAX, "\\k debe ir seguido de un nombre"},
    {PCRE2_ERROR_INTERNAL_BAD_CODE_LOOKBEHINDS,
     "error interno de PCRE2 (código desconocido en una aserción)"},
    {PCRE2_ERROR_BACKSLASH_N_IN_CLASS, "no se admite \\N dentro de una clase"},
    {PCRE2_ERROR_CALLOUT_STRING_TOO_LONG, "el texto de '(?C' es demasiado largo"},
    {PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT,
     "no se admiten los puntos de código de D800 a DFFF"},
    {PCRE2_ERROR_UTF_IS_DISABLED, "no se admite (*UTF) aquí"},
    {PCRE2_ERROR_UCP_IS_DISABLED, "no se admite (*UCP) aquí"},
    {PCRE2_ERROR_VERB_NAME_TOO_LONG,
     "el nombre de (*MARK), (*PRUNE), (*SKIP) o (*THEN) es demasiado largo"},
    {PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG,
     "el valor del carácter en \\u es demasiado grande"},
    {PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS, "faltan dígitos en \\x{}, \\o{} o \\N{U+}"},
    {PCRE2_ERROR_VERSION_CONDITION_SYNTAX, "condición (?(VERSION mal formada"},
    {PCRE2_ERROR_INTERNAL_BAD_CODE_AUTO_POSSESS,
     "error interno de PCRE2 (código desconocido al optimizar)"},
    {PCRE2_ERROR_CALLOUT_NO_STRING_DELIMITER, "falta el delimitador que cierra el texto de '(?C'"},
    {PCRE2_ERROR_CALLOUT_BAD_STRING_DELIMITER, "delimitador no reconocido tras '(?C'"},
    {PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED, "no se admite \\C: podría partir un carácter"},
    {PCRE2_ERROR_QUERY_BARJX_NEST_TOO_DEEP, "demasiados grupos '(?|', '(?J:' o '(?x:' anidados"},
    {PCRE2_ERROR_BACKSLASH_C_LIBRARY_DISABLED, "no se admite \\C"},
    {PCRE2_ERROR_PATTERN_TOO_COMPLICATED, "la expresión es demasiado compleja"},
    {PCRE2_ERROR_LOOKBEHIND_TOO_LONG, "la aserción hacia atrás es demasiado larga"},
    {PCRE2_ERROR_PATTERN_STRING_TOO_LONG, "la expresión es demasiado larga"},
    {PCRE2_ERROR_INTERNAL_BAD_CODE, "error interno de PCRE2 (código desconocido)"},
    {PCRE2_ERROR_INTERNAL_BAD_CODE_IN_SKIP,
     "error interno de PCRE2 (código desconocido al saltar)"},
    {PCRE2_ERROR_NO_SURROGATES_IN_UTF16, "opción no admitida en UTF-16"},
    {PCRE2_ERROR_BAD_LITERAL_OPTIONS, "opciones no válidas para un texto literal"},
    {PCRE2_ERROR_SUPPORTED_ONLY_IN_UNICODE, "\\N{U+dddd} solo se admite en modo Unicode"},
    {PCRE2_ERROR_INVALID_HYPHEN_IN_OPTIONS, "guion no válido entre las opciones"},
    {PCRE2_ERROR_ALPHA_ASSERTION_UNKNOWN, "(*aserción) desconocida"},
    {PCRE2_ERROR_SCRIPT_RUN_NOT_AVAILABLE, "esta versión de PCRE2 no admite (*script_run)"},
    {PCRE2_ERROR_TOO_MANY_CAPTURES, "demasiados grupos (65535 como máximo)"},
    {PCRE2_ERROR_CONDITION_ATOMIC_ASSERTION_EXPECTED,
     "se esperaba una aserción atómica tras '(?('"},
    {PCRE2_ERROR_BACKSLASH_K_IN_LOOKAROUND, "no se admite \\K dentro de una aserción"},
};

}  // namespace

// Expects the code of a compile that failed: there is no row for success, so 0 would come out as
// "error 0 de PCRE2". The result is the caller's own string and holds the reason alone, without
// the place in the pattern where the error lies.
std::string RegexErrorReason(int code) {
    // A plain search in table order, which lets rows be added anywhere without sorting. Should a
    // code ever be listed twice, the earlier row wins.
    for (const Reason& reason : Reasons) {
        if (reason.code == code) {
            // Copies the literal into a new string, so the caller may add to it or change it
            // without touching the table.
            return reason.text;
        }
    }
    // Reached when no row is equal. PCRE2's negative codes for malformed UTF-8 in a pattern come
    // here too: -3 gives "error -3 de PCRE2", the sign kept by std::to_string.
    return "error " + std::to_string(code) + " de PCRE2";
}

}  // namespace engine
