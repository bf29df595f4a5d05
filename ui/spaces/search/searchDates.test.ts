import { afterEach, describe, expect, it } from 'vitest';
import { canUseDates, dateChoiceLabel, dateFieldsAlert, localDayStart } from './searchDates';

const originalZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalZone;
});

describe('localDayStart', () => {
  it.each([
    ['2026-01-31', true],
    ['2026-02-29', false],
    ['2024-02-29', true],
    ['2026-04-31', false],
    ['2026-00-10', false],
    ['2026-12-32', false],
    ['0099-06-15', true],
    [' 2026-01-31', false],
    ['2026-01-31T00:00', false],
    ['２０２６-01-31', false],
    ['', false],
  ])('%j valid: %s', (text, valid) => {
    expect(localDayStart(text) !== null).toBe(valid);
  });

  it('keeps years below 100 as written', () => {
    expect(localDayStart('0099-06-15')?.getFullYear()).toBe(99);
  });

  it.each(['UTC', 'America/Sao_Paulo', 'Australia/Lord_Howe', 'Asia/Kathmandu'])(
    'is the local start of the day in %s',
    (zone) => {
      process.env.TZ = zone;
      const day = localDayStart('2026-07-04');
      expect([day?.getFullYear(), day?.getMonth(), day?.getDate(), day?.getHours()]).toEqual([
        2026, 6, 4, 0,
      ]);
    },
  );
});

describe('dateChoiceLabel', () => {
  it.each([
    [{ preset: 'any' } as const, 'Any time'],
    [{ preset: 'week' } as const, 'Last 7 days'],
    [{ preset: 'month' } as const, 'Last 30 days'],
    [{ preset: 'quarter' } as const, 'Last 90 days'],
    [
      { preset: 'custom', from: '2026-03-01', to: '2026-03-31' } as const,
      '2026-03-01 to 2026-03-31',
    ],
    [{ preset: 'custom', from: '2026-03-01' } as const, 'From 2026-03-01'],
    [{ preset: 'custom', to: '2026-03-31' } as const, 'To 2026-03-31'],
  ])('%j', (choice, label) => {
    expect(dateChoiceLabel(choice)).toBe(label);
  });
});

describe('the date sheet fields', () => {
  it.each([
    ['', '', null, false],
    ['2026-03-01', '', null, true],
    ['', ' 2026-03-31 ', null, true],
    ['2026-03-01', '2026-03-01', null, true],
    ['2026-03-02', '2026-03-01', 'The start date comes after the end date.', false],
    ['2026-02-30', '', 'Write dates like 2026-03-31.', false],
    ['   ', 'soon', 'Write dates like 2026-03-31.', false],
  ])('%j to %j', (from, to, alert, usable) => {
    expect(dateFieldsAlert(from, to)).toBe(alert);
    expect(canUseDates(from, to)).toBe(usable);
  });
});
