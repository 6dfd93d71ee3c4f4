// The call names of the four shell facilities granted to the page. They go through the same
// invoke facility as commands, but are not commands: a refusal arrives as the shell's own value.

export const shellCalls = {
  openDialog: 'shell_open_dialog',
  saveDialog: 'shell_save_dialog',
  restart: 'shell_restart',
  openUrl: 'shell_open_url',
} as const;
