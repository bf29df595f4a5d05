/** Where the reset request goes and with which key. */
export interface ResetConfig {
  baseUrl: string;
  publishableKey: string;
  fetch?: typeof fetch;
}

/** Asks the backend to e-mail a reset link; true when any response came back, false when none did. */
export async function requestPasswordReset(email: string, config: ResetConfig): Promise<boolean> {
  const send = config.fetch ?? fetch;
  try {
    const response = await send(`${config.baseUrl}/functions/v1/me/reset`, {
      method: 'POST',
      headers: {
        apikey: config.publishableKey,
        Authorization: `Bearer ${config.publishableKey}`,
        'Content-Type': 'application/json',
      },
      body: JSON.stringify({ email: email.trim() }),
    });
    // Whatever the status, the answer must not reveal whether the account exists.
    await response.body?.cancel().catch(() => undefined);
    return true;
  } catch {
    return false;
  }
}
