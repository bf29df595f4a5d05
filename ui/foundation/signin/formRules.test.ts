import { describe, expect, it } from 'vitest';
import { emailProblem, formIsValid, passwordProblem } from './formRules';

const fields = (email: string, password = '', fullName = '') => ({ email, password, fullName });

describe('formIsValid', () => {
  it.each([
    ['sign-in', fields('ada@example.com', 'secret'), true],
    ['sign-in', fields('  ada@example.com  ', 'secret'), true],
    ['sign-in', fields('ada@example.com', 'short'), false],
    ['sign-in', fields('ada@example', 'secret'), false],
    ['reset', fields('ada@example.com'), true],
    ['reset', fields('ada@'), false],
    ['sign-up', fields('ada@example.com', 'secret', '  '), false],
    ['sign-up', fields('ada@example.com', 'secret', ' Ada '), true],
    ['sign-up', fields('ada@example.com', '      ', 'Ada'), true],
  ] as const)('in %s mode judges %o as %s', (mode, values, valid) => {
    expect(formIsValid(mode, values)).toBe(valid);
  });
});

describe('field problems', () => {
  it.each([
    ['', null],
    ['ada@example.com', null],
    [' ada@example.com', 'Please enter a valid email address'],
    ['ada', 'Please enter a valid email address'],
  ])('e-mail %j gives %j', (typed, problem) => {
    expect(emailProblem(typed)).toBe(problem);
  });

  it.each([
    ['', null],
    ['12345', 'Password must be at least 6 characters'],
    ['123456', null],
  ])('password %j gives %j', (typed, problem) => {
    expect(passwordProblem(typed)).toBe(problem);
  });
});
