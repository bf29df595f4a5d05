/** A failed chat call: the text to show and the HTTP status (401 signed out, 0 no response). */
export class ChatError extends Error {
  /** HTTP status of the failed response; 401 without a session; 0 when nothing answered. */
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.name = 'ChatError';
    this.status = status;
  }
}
