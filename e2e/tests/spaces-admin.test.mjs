// Running a space from the desktop app with an owner and a member, each in a window of their
// own: new channels and conversations, invitations, people and roles, space settings and a
// private hub with a guest, every change showing live in the other window.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startBackend } from '../lib/backend.mjs';
import { lastInvite } from '../lib/chat.mjs';
import { screenshotOnFailure } from '../lib/failures.mjs';
import { openAppAs, twoPeopleInASpace } from '../lib/messages.mjs';
import { chat, createUser, uniqueEmail } from '../lib/people.mjs';
import { ELEMENT, clickRole, fillRole, getByRole, queryByRole, shotOf } from '../lib/roles.mjs';
import { waitForText } from '../lib/ui.mjs';

let server;
let dataDir;
let people;
let owner;
let member;

/** Goes to a route of the space inside the app, as its links do. */
async function go(app, route) {
  await app.session.execute('window.location.hash = arguments[0]', [`#/s/${people.space.id}/${route}`]);
}

/** The channel id the app shows, once its address is a channel's. */
function openChannelId(app) {
  return app.session.waitFor(
    async () => (await app.session.url()).match(/#\/s\/[^/]+\/c\/([^/?]+)/)?.[1] ?? null,
    { message: 'a channel to open', timeout: 15000 },
  );
}

/** Whether the sidebar lists a channel labelled `label`. */
function sidebarHas(app, label) {
  return app.session.execute(
    `return [...document.querySelectorAll('aside a[data-channel-id]')].some((a) => a.querySelector('[data-marquee]')?.getAttribute('data-marquee') === arguments[0])`,
    [label],
  );
}

before(async () => {
  dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-admin-'));
  server = await startBackend({ dataDir });
  people = await twoPeopleInASpace();
  owner = await openAppAs(people.ana);
  member = await openAppAs(people.bo);
  for (const app of [owner, member]) await openChannelId(app);
});
after(async () => {
  await owner?.close();
  await member?.close();
  await server?.stop();
  await rm(dataDir, { recursive: true, force: true });
});

describe('an owner and a member running a space', () => {
  it('the owner creates a channel and the member sees it appear', async () => {
    await screenshotOnFailure(owner, 'admin-new-channel', async () => {
      await clickRole(owner.session, 'button', 'Create');
      await clickRole(owner.session, 'menuitem', 'New channel');
      await getByRole(owner.session, 'heading', 'New channel');
      await fillRole(owner.session, 'Name', 'Launch Plans');
      const name = await getByRole(owner.session, 'textbox', 'Name');
      assert.equal(await owner.session.execute('return arguments[0].value', [{ [ELEMENT]: name }]), 'launch-plans');
      shotOf(owner, 'admin-new-channel');
      await clickRole(owner.session, 'button', 'Create channel');
      await openChannelId(owner);
      await member.session.waitFor(() => sidebarHas(member, 'launch-plans'), {
        message: 'the new channel in the member’s sidebar',
        timeout: 15000,
      });
    });
  });

  it('the owner invites by e-mail and the invitation waits, with its e-mail in the outbox', async () => {
    await screenshotOnFailure(owner, 'admin-invite', async () => {
      const email = uniqueEmail('kim');
      await go(owner, 'people');
      await clickRole(owner.session, 'button', 'Invite people');
      await fillRole(owner.session, 'Email', `  ${email} `);
      await clickRole(owner.session, 'button', 'Send invite');
      await waitForText(owner.session, `Invite sent to ${email}.`);
      await getByRole(owner.session, 'button', `Revoke invite to ${email}`);
      shotOf(owner, 'admin-people-invite');
      const sent = await lastInvite(dataDir, email);
      assert.ok(sent?.token, 'the outbox holds the invitation with its link');
    });
  });

  it('a third person joins with the link and appears on both People screens', async () => {
    await screenshotOnFailure(member, 'admin-join', async () => {
      await go(member, 'people');
      await waitForText(member.session, '2 people in this space');
      const { spaces } = await chat(people.ana, 'GET', '/spaces');
      const shareUrl = spaces.find((entry) => entry.space.id === people.space.id).space.share_url;
      const code = shareUrl.match(/[?&]join=([^&\s]+)/)[1];
      const cy = await createUser({ fullName: 'Cy Park' });
      await chat(cy, 'POST', '/spaces/join', { inviteCode: code });
      people.cy = cy;
      for (const app of [owner, member]) {
        await getByRole(app.session, 'button', 'Message Cy Park');
        await waitForText(app.session, '3 people in this space');
      }
    });
  });

  it('the owner makes the member an admin and the member’s controls change live', async () => {
    await screenshotOnFailure(member, 'admin-role', async () => {
      assert.equal(await queryByRole(member.session, 'button', 'Manage Cy Park'), null);
      await clickRole(owner.session, 'button', 'Manage Bo Chen');
      shotOf(owner, 'admin-role-sheet');
      await clickRole(owner.session, 'radio', 'Admin');
      await owner.session.waitFor(async () => !(await queryByRole(owner.session, 'dialog', 'Bo Chen')), {
        message: 'the sheet to close',
      });
      await getByRole(member.session, 'button', 'Manage Cy Park', { timeout: 20000 });
      shotOf(member, 'admin-people-as-admin');
    });
  });

  it('a new message opens one conversation, and starting it again opens the same one', async () => {
    await screenshotOnFailure(owner, 'admin-new-message', async () => {
      const ids = [];
      for (let i = 0; i < 2; i += 1) {
        await clickRole(owner.session, 'button', 'Create');
        await clickRole(owner.session, 'menuitem', 'New message');
        await fillRole(owner.session, 'Find people', 'cy');
        if (i === 0) shotOf(owner, 'admin-new-message');
        await clickRole(owner.session, 'button', 'Message Cy Park');
        ids.push(await openChannelId(owner));
        await owner.session.waitFor(() => sidebarHas(owner, 'Cy Park'), { message: 'the conversation in the sidebar' });
      }
      assert.equal(ids[0], ids[1]);
      const { channels } = await chat(people.ana, 'GET', `/spaces/${people.space.id}/channels`);
      assert.equal(channels.filter((channel) => channel.kind === 'dm').length, 1);
    });
  });

  it('the owner renames the space and the member’s space rail changes', async () => {
    await screenshotOnFailure(member, 'admin-rename', async () => {
      await go(owner, 'settings');
      await getByRole(owner.session, 'heading', 'Space settings');
      await fillRole(owner.session, 'Name', 'Renamed Studio');
      await clickRole(owner.session, 'button', 'Save name');
      // The space rail names each space by its name.
      await getByRole(owner.session, 'button', 'Renamed Studio');
      shotOf(owner, 'admin-settings');
      await getByRole(member.session, 'button', 'Renamed Studio', { timeout: 20000 });
    });
  });

  it('a private hub with a guest: the guest sees only its channels', async () => {
    await screenshotOnFailure(owner, 'admin-hub', async () => {
      await clickRole(owner.session, 'button', 'Create');
      await clickRole(owner.session, 'menuitem', 'New hub');
      await getByRole(owner.session, 'heading', 'New hub');
      await fillRole(owner.session, 'Name', 'Clients Only');
      await clickRole(owner.session, 'radio', 'Private');
      await clickRole(owner.session, 'button', 'Create hub');
      await clickRole(owner.session, 'button', 'Edit Clients Only');
      await getByRole(owner.session, 'heading', 'Hub settings');
      shotOf(owner, 'admin-hub-settings');
      const guestEmail = uniqueEmail('guest');
      await fillRole(owner.session, 'Invite a guest by email', guestEmail);
      await clickRole(owner.session, 'button', 'Invite guest');
      await waitForText(owner.session, `Invited ${guestEmail} as a guest of Clients Only.`);

      const { hubs } = await chat(people.ana, 'GET', `/spaces/${people.space.id}/hubs`);
      const hub = hubs.find((candidate) => candidate.name === 'Clients Only');
      const { channel } = await chat(people.ana, 'POST', `/spaces/${people.space.id}/channels`, {
        hubId: hub.id,
        name: 'deliveries',
        isPrivate: false,
      });
      const guest = await createUser({ email: guestEmail, fullName: 'Gil Guest' });
      const { token } = await lastInvite(dataDir, guestEmail);
      await chat(guest, 'POST', '/invites/accept', { token });

      // The guest's own window: only the hub's channel.
      await member.close();
      member = await openAppAs(guest);
      await member.session.waitFor(() => sidebarHas(member, 'deliveries'), {
        message: 'the hub’s channel in the guest’s sidebar',
        timeout: 20000,
      });
      shotOf(member, 'admin-guest-sidebar');
      for (const hidden of ['general', 'launch-plans']) assert.equal(await sidebarHas(member, hidden), false);
      const { channels } = await chat(guest, 'GET', `/spaces/${people.space.id}/channels`);
      assert.deepEqual(
        channels.filter((c) => c.kind !== 'dm').map((c) => c.id),
        [channel.id],
      );
    });
  });
});
