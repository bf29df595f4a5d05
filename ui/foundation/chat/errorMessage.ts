/** The text shown when an error carries none of its own. */
export const fallbackErrorText = 'Something went wrong. Please try again.';

/** The text to show for any failure: the error's own message, else the fallback. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error && error.message !== '') return error.message;
  if (
    typeof error === 'object' &&
    error !== null &&
    'message' in error &&
    typeof error.message === 'string' &&
    error.message !== ''
  ) {
    return error.message;
  }
  return fallbackErrorText;
}
