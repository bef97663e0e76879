/* A C program as a user of the installed library writes it: identifies each path given after the
 * pattern directory, plus a buffer, and prints "path: kind: text" lines. */
#include <stdio.h>
#include <string.h>
#include <zeph/zeph.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  zeph_options* options = NULL;
  if (zeph_options_new(&options) != ZEPH_OK) return 1;
  zeph_options_set_pattern_directory(options, argv[1]);
  zeph_options_set_cache_directory(options, "");
  zeph_identifier* identifier = NULL;
  zeph_status opened = zeph_identifier_new(options, &identifier);
  zeph_options_free(options);
  if (opened != ZEPH_OK) {
    fprintf(stderr, "open: %s\n", zeph_last_error());
    return 1;
  }
  zeph_workspace* workspace = NULL;
  if (zeph_workspace_new(identifier, &workspace) != ZEPH_OK) return 1;
  /* The library it runs with is at least the one it was built against. */
  if (zeph_version_number() < ZEPH_VERSION_NUMBER) return 3;
  printf("version %s, %zu formats\n", zeph_version(), zeph_identifier_format_count(identifier));
  for (int i = 2; i < argc; ++i) {
    const zeph_result* result = NULL;
    if (zeph_identify_path(workspace, argv[i], &result) != ZEPH_OK) return 1;
    printf("%s: %s: %s\n", argv[i], zeph_result_kind_name(result), zeph_result_text(result));
    if (zeph_result_error(result) != NULL) printf("error: %s\n", zeph_result_error(result));
  }
  const char bytes[] = "%PDF-1.4\n";
  const zeph_result* result = NULL;
  zeph_identify_buffer(workspace, bytes, strlen(bytes), &result);
  printf("buffer: %s\n", zeph_result_format(result));
  zeph_identifier_free(identifier);
  zeph_workspace_free(workspace);
  return 0;
}
