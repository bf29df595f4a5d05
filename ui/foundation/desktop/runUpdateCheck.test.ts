import { describe, expect, it, vi } from 'vitest';
import { runUpdateCheck, type UpdaterServices } from './runUpdateCheck';

function services(fields: { desktop?: boolean; update?: boolean; failAt?: string } = {}) {
  const steps: string[] = [];
  const fail = (step: string): void => {
    steps.push(step);
    if (fields.failAt === step) throw new Error(`${step} broke`);
  };
  const shell: UpdaterServices = {
    isDesktop: () => fields.desktop ?? true,
    check: async (): ReturnType<UpdaterServices['check']> => {
      fail('check');
      return fields.update === false
        ? null
        : { version: '2.0.0', body: 'Faster.', downloadAndInstall: async () => fail('install') };
    },
    restart: async (): Promise<void> => fail('restart'),
    warn: vi.fn(),
  };
  return { shell, steps };
}

describe('runUpdateCheck', () => {
  it.each([
    ['outside the desktop shell', { desktop: false }, undefined, 'unsupported', []],
    ['without an update', { update: false }, undefined, 'current', ['check']],
    [
      'with an update and no confirmation',
      {},
      undefined,
      'installed',
      ['check', 'install', 'restart'],
    ],
    [
      'with an update confirmed',
      {},
      (): boolean => true,
      'installed',
      ['check', 'install', 'restart'],
    ],
    ['with an update declined', {}, (): boolean => false, 'declined', ['check']],
    ['when the install fails', { failAt: 'install' }, undefined, 'failed', ['check', 'install']],
  ] as const)('%s', async (_name, fields, confirm, result, steps) => {
    const { shell, steps: taken } = services(fields);
    expect(await runUpdateCheck(confirm, shell)).toBe(result);
    expect(taken).toEqual(steps);
  });

  it('passes version and notes to the confirmation and warns once on failure', async () => {
    const confirm = vi.fn(() => true);
    await runUpdateCheck(confirm, services().shell);
    expect(confirm).toHaveBeenCalledWith({ version: '2.0.0', notes: 'Faster.' });
    const { shell } = services({ failAt: 'check' });
    await runUpdateCheck(undefined, shell);
    expect(shell.warn).toHaveBeenCalledOnce();
    expect(shell.warn).toHaveBeenCalledWith('[hearthkit] update check failed', expect.any(Error));
  });
});
