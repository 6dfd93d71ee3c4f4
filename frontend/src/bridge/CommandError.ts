// The page's error type for a failed command: the native `ApiError` code and the translation key
// of its text (family "errors").

export class CommandError extends Error {
  readonly code: string;
  readonly messageKey: string;

  constructor(code: string, messageKey: string) {
    super(messageKey);
    this.name = 'CommandError';
    this.code = code;
    this.messageKey = messageKey;
  }
}
