/** The UI's one table of limits. */
export const Limits = {
  /** Longest message body, in characters. */
  messageBody: 10000,
  /** Largest attachment, in bytes (10 MiB). */
  attachmentBytes: 10 * 1024 * 1024,
  /** Most attachments on one message. */
  attachmentsPerMessage: 10,
  /** Storage a space may use, in bytes (500 MiB). */
  spaceStorageBytes: 500 * 1024 * 1024,
} as const;
